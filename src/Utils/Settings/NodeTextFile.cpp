// The settings tree as a plain text file: per entry its full path, its kind and its value.
#include "Engine/Utils/Settings/Node.h"

#include "Platform/Files/CrtFiles.h"

#include <limits>

namespace {

// Names longer than this end the reading.
constexpr std::streamsize kNameBufferSize = 200;

// Reading with >> stops in front of the line break; left there, it would make the next getline
// return an empty line.
void SkipRestOfLine(std::istream& stream)
{
    stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

} // namespace

void Node::SaveToFile(const std::string& filePath) const
{
    std::ofstream stream = crt::OpenOfstream(filePath, std::ios::out | std::ios::trunc);
    WriteText(stream, std::string());
}

void Node::WriteText(std::ostream& stream, const std::string& prefix) const
{
    // The root passes an empty prefix, so its entries get no leading slash. Entry "b" of sub-tree
    // "a" becomes "a/b", which Get takes apart again on loading.
    const std::string parentPath = prefix.empty() ? prefix : prefix + "/";
    for (const auto& [name, value] : m_Entries) {
        const std::string path = parentPath + name;
        // A sub-tree gets no lines of its own, so one without entries leaves no trace in the file.
        if (value.GetKind() != NodeValue::KIND_SUBTREE)
            stream << path << '\n' << static_cast<int>(value.GetKind()) << '\n';
        switch (value.GetKind()) {
        case NodeValue::KIND_SUBTREE:
            value.GetSubTree()->WriteText(stream, path);
            break;
        case NodeValue::KIND_FLOAT:
            stream << value.GetFloat() << '\n';
            break;
        case NodeValue::KIND_INT:
            stream << value.GetInt() << '\n';
            break;
        case NodeValue::KIND_STRING:
            stream << value.GetString() << '\n';
            break;
        // An unset entry has no value line, which matches the reader: it goes on to the next name
        // without reading one.
        case NodeValue::KIND_UNSET:
            break;
        }
    }
}

// Merges into the tree without clearing it: entries the file doesn't name keep their values.
bool Node::LoadFromFile(const std::string& filePath)
{
    std::ifstream stream = crt::OpenIfstream(filePath);
    if (!stream.is_open())
        return false;
    char name[kNameBufferSize];
    // The buffer includes the terminating zero, so 199 characters still fit and 200 make getline
    // fail.
    while (stream.getline(name, kNameBufferSize)) {
        int kind = 0;
        stream >> kind;
        SkipRestOfLine(stream);
        NodeValue value;
        if (kind == NodeValue::KIND_FLOAT) {
            float number = 0.0f;
            stream >> number;
            SkipRestOfLine(stream);
            value = NodeValue(number);
        } else if (kind == NodeValue::KIND_INT) {
            int number = 0;
            stream >> number;
            SkipRestOfLine(stream);
            value = NodeValue(number);
        } else if (kind == NodeValue::KIND_STRING) {
            std::string text;
            std::getline(stream, text);
            value = NodeValue(std::move(text));
        } else {
            continue;
        }
        // A missing value or unreadable number ends the loading before anything is stored for this
        // name. Entries stored earlier stay, and the result is still true, since false only
        // reports a file that did not open.
        if (!stream)
            break;
        // A path through an entry that is not a sub-tree names nothing: the line is skipped.
        try {
            // Get builds the sub-trees along the path, so the file doesn't have to list them.
            Get(name) = std::move(value);
        } catch (const KeyNotFound&) {
        }
    }
    return true;
}
