// A streaming JSON writer for the pack descriptions. Numbers are printed with "%.9g", so
// a float round-trips and the same model always gives the same text.
#pragma once

#include <string>
#include <vector>

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(const std::string& key);
    void String(const std::string& text);
    void Number(double value);
    void Integer(long long value);
    void Bool(bool value);
    void Numbers(const std::vector<float>& values);

    const std::string& Text() const { return m_Text; }

private:
    void BeforeValue();
    void AppendQuoted(const std::string& text);

    std::string m_Text;
    // Per open container: whether it already holds an entry.
    std::vector<bool> m_HasEntry;
    bool m_AfterKey = false;
};
