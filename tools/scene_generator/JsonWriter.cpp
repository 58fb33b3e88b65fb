/*
 * Builds JSON text by appending to one string, with no tree in between. Each value, key and
 * opening bracket first passes through BeforeValue, which decides on the comma from a stack
 * holding one flag per open container. Begin and End calls must pair up, since End pops that
 * stack, and inside an object each value needs a Key call just before it.
 */
#include "JsonWriter.h"

#include <cstdio>

void JsonWriter::BeforeValue()
{
    // A value right after its key takes no comma: the key has already placed one and marked the
    // object as holding an entry.
    if (m_AfterKey) {
        m_AfterKey = false;
        return;
    }
    if (!m_HasEntry.empty()) {
        if (m_HasEntry.back())
            m_Text += ',';
        m_HasEntry.back() = true;
    }
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    m_Text += '{';
    m_HasEntry.push_back(false);
}

void JsonWriter::EndObject()
{
    m_HasEntry.pop_back();
    m_Text += "}\n";
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    m_Text += '[';
    m_HasEntry.push_back(false);
}

void JsonWriter::EndArray()
{
    m_HasEntry.pop_back();
    m_Text += ']';
}

void JsonWriter::Key(const std::string& key)
{
    BeforeValue();
    AppendQuoted(key);
    m_Text += ':';
    m_AfterKey = true;
}

void JsonWriter::String(const std::string& text)
{
    BeforeValue();
    AppendQuoted(text);
}

void JsonWriter::AppendQuoted(const std::string& text)
{
    m_Text += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            m_Text += '\\';
        m_Text += c;
    }
    m_Text += '"';
}

void JsonWriter::Number(double value)
{
    BeforeValue();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    m_Text += buffer;
}

void JsonWriter::Integer(long long value)
{
    BeforeValue();
    m_Text += std::to_string(value);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    m_Text += value ? "true" : "false";
}

void JsonWriter::Numbers(const std::vector<float>& values)
{
    BeginArray();
    for (float v : values)
        Number(v);
    EndArray();
}
