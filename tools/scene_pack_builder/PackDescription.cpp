/*
 * Fills a protobuf message from a JSON object through reflection, so the schema decides which keys
 * are accepted and how each value is read. FillMessage looks up the field of each key and hands a
 * repeated field's list over entry by entry, once its repeat entries are expanded. SetField then
 * either creates a child message and calls FillMessage again, or passes the value to SetScalar,
 * which converts and stores it. The folder goes down the recursion unchanged, so file names at any
 * depth are resolved from the same place. A failure leaves as an exception, with the message
 * partly filled.
 */
#include "PackDescription.h"

#include "VertexPacker.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ScenePackBuilder {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

std::runtime_error Fault(const FieldDescriptor& field, const std::string& what)
{
    return std::runtime_error(field.full_name() + ": " + what);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Two digits make one byte, high digit first: "1F20" gives 0x1F, then 0x20.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string BytesOf(const nlohmann::json& value, const std::filesystem::path& folder)
{
    // A plain string is taken as the bytes themselves, never as a file name or hex digits.
    if (value.is_string())
        return value.get<std::string>();
    if (value.contains("file"))
        return ReadFile(folder / value.at("file").get<std::string>());
    if (value.contains("hex"))
        return FromHex(value.at("hex").get<std::string>());
    // {"fill": 255, "size": 3} gives three 0xFF bytes; a missing "size" throws a JSON exception,
    // which FillMessage turns into a fault naming the field.
    if (value.contains("fill"))
        return std::string(value.at("size").get<size_t>(), char(value.at("fill").get<int>()));
    throw std::runtime_error("bytes need a text, \"file\", \"hex\" or \"fill\"");
}

// The entries of a list, with every repeat entry expanded.
std::vector<nlohmann::json> ExpandList(const nlohmann::json& list)
{
    std::vector<nlohmann::json> items;
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object() || !entry.contains("repeat")) {
            items.push_back(entry);
            continue;
        }
        // Working on the item's JSON text reaches every string in it at any depth: {"repeat": 2,
        // "item": {"name": "leaf{i}"}} gives leaf0 and leaf1. A repeat nested inside the item is
        // expanded only later, when FillMessage gets to it, so its "{i}" already holds the outer
        // number by then.
        const std::string text = entry.at("item").dump();
        const int count = entry.at("repeat").get<int>();
        for (int i = 0; i < count; ++i) {
            std::string copy = text;
            for (size_t at = copy.find("{i}"); at != std::string::npos; at = copy.find("{i}", at))
                copy.replace(at, 3, std::to_string(i));
            items.push_back(nlohmann::json::parse(copy));
        }
    }
    return items;
}

// Number lists stand for a colour's r, g, b, a and a matrix's values.
nlohmann::json ExpandShorthand(const Descriptor& type, const nlohmann::json& value)
{
    // Objects pass through as they are. So does an array for any other type, which FillMessage
    // then rejects because it expects an object.
    if (!value.is_array())
        return value;
    if (type.name() == "Matrix")
        return nlohmann::json{{"values", value}};
    if (type.name() == "Color") {
        static const char* const kChannels[] = {"r", "g", "b", "a"};
        nlohmann::json colour = nlohmann::json::object();
        // Three numbers set r, g and b and leave a absent; numbers after the fourth are ignored.
        for (size_t i = 0; i < value.size() && i < 4; ++i)
            colour[kChannels[i]] = value[i];
        return colour;
    }
    return value;
}

// Stores one value. `owner` is the JSON object that holds this field, needed because packing
// vertices depends on the vertexFormat beside them.
void SetScalar(Message& message, const FieldDescriptor& field, const nlohmann::json& value,
               const std::filesystem::path& folder, const nlohmann::json& owner)
{
    const Reflection& reflection = *message.GetReflection();
    const bool repeated = field.is_repeated();
    switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        // Add appends to a repeated field while Set overwrites a single one, so a list arrives
        // here as one call per entry.
        repeated ? reflection.AddInt32(&message, &field, value.get<int32_t>())
                 : reflection.SetInt32(&message, &field, value.get<int32_t>());
        return;
    case FieldDescriptor::CPPTYPE_FLOAT:
        repeated ? reflection.AddFloat(&message, &field, value.get<float>())
                 : reflection.SetFloat(&message, &field, value.get<float>());
        return;
    case FieldDescriptor::CPPTYPE_BOOL:
        repeated ? reflection.AddBool(&message, &field, value.get<bool>())
                 : reflection.SetBool(&message, &field, value.get<bool>());
        return;
    case FieldDescriptor::CPPTYPE_ENUM: {
        // Either lookup returns null for a name or number the enum lacks, which becomes a fault
        // here.
        const auto* entry = value.is_string() ? field.enum_type()->FindValueByName(value.get<std::string>())
                                              : field.enum_type()->FindValueByNumber(value.get<int>());
        if (entry == nullptr)
            throw Fault(field, "unknown value " + value.dump() + " (write it as raw bytes)");
        repeated ? reflection.AddEnum(&message, &field, entry) : reflection.SetEnum(&message, &field, entry);
        return;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        std::string text;
        // Arrays are packed only for bytes fields with these two names; elsewhere a bytes field
        // goes through BytesOf. Without a vertexFormat the format is 0, whose layout is empty, so
        // a vertex with numbers in it is refused.
        if (field.type() == FieldDescriptor::TYPE_BYTES && field.name() == "vertices" && value.is_array())
            text = PackVertices(value, owner.value("vertexFormat", 0u));
        else if (field.type() == FieldDescriptor::TYPE_BYTES && field.name() == "indices" && value.is_array())
            text = PackIndices(value);
        else if (field.type() == FieldDescriptor::TYPE_BYTES)
            text = BytesOf(value, folder);
        else if (field.name() == "metadata" && !value.is_string())
            text = value.dump();
        else
            text = value.get<std::string>();
        repeated ? reflection.AddString(&message, &field, text)
                 : reflection.SetString(&message, &field, text);
        return;
    }
    default:
        throw Fault(field, "type not in the schema");
    }
}

void SetField(Message& message, const FieldDescriptor& field, const nlohmann::json& value,
              const std::filesystem::path& folder, const nlohmann::json& owner)
{
    const Reflection& reflection = *message.GetReflection();
    if (field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        // The shorthand must be expanded before the recursion, since FillMessage accepts only
        // objects.
        const nlohmann::json expanded = ExpandShorthand(*field.message_type(), value);
        // The child is created before it is filled, so an empty object still leaves a present,
        // empty message.
        Message* child = field.is_repeated() ? reflection.AddMessage(&message, &field)
                                             : reflection.MutableMessage(&message, &field);
        FillMessage(expanded, *child, folder);
        return;
    }
    SetScalar(message, field, value, folder, owner);
}

} // namespace

void FillMessage(const nlohmann::json& description, Message& message, const std::filesystem::path& folder)
{
    if (!description.is_object())
        throw std::runtime_error(message.GetTypeName() + ": an object expected, got " + description.dump());
    const Descriptor& type = *message.GetDescriptor();
    for (const auto& [key, value] : description.items()) {
        const FieldDescriptor* field = type.FindFieldByName(key);
        if (field == nullptr)
            throw std::runtime_error(type.full_name() + " has no field \"" + key + "\"");
        try {
            // A matrix's values are a list of numbers, not a list of entries.
            const bool list = field->is_repeated() && value.is_array();
            // A lone value for a repeated field becomes a single entry. An array for a field that
            // is not repeated stays whole, as the packing of vertices and indices needs.
            if (!list) {
                SetField(message, *field, value, folder, description);
                continue;
            }
            for (const nlohmann::json& item : ExpandList(value))
                SetField(message, *field, item, folder, description);
        } catch (const nlohmann::json::exception& error) {
            // JSON errors carry no field name, so it is added here. The innermost FillMessage does
            // this, and the resulting runtime_error passes the outer levels unchanged, so the
            // message names the deepest field.
            throw Fault(*field, error.what());
        }
    }
}

} // namespace ScenePackBuilder
