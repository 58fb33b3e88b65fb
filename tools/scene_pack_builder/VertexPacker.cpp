/*
 * Turns JSON number lists into the raw bytes of vertex and index buffers. LayoutOf translates the
 * format code into one element per expected number, Flatten brings each vertex to a plain list of
 * the same order, and PackVertices walks the two side by side.
 */
#include "VertexPacker.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace ScenePackBuilder {
namespace {

constexpr uint32_t kPositionXyz = 0x002;
constexpr uint32_t kPositionMask = 0x00E;
constexpr uint32_t kPositionXyzB4 = 0x00C;
constexpr uint32_t kLastBetaUbyte4 = 0x1000;
constexpr uint32_t kNormal = 0x010;
constexpr uint32_t kDiffuse = 0x040;
constexpr uint32_t kSpecular = 0x080;
constexpr uint32_t kTexCountMask = 0xF00;
constexpr uint32_t kTexCountShift = 8;

// How one number is stored: Float and Colour take four bytes, Byte takes one.
enum class Element { Float, Byte, Colour };

// For 0x152 the result is three position floats, three normal floats, a colour and two texture
// floats: 9 numbers, 36 bytes a vertex.
std::vector<Element> LayoutOf(uint32_t format)
{
    std::vector<Element> layout;
    const auto add = [&layout](Element element, int count) {
        layout.insert(layout.end(), size_t(count), element);
    };
    // The position bits form one code and are compared whole: 0x00E contains the bits of both
    // codes tested here but equals neither.
    if ((format & kPositionMask) == kPositionXyz)
        add(Element::Float, 3);
    if ((format & kPositionMask) == kPositionXyzB4 || (format & kLastBetaUbyte4) != 0) {
        add(Element::Float, 3 + 3);
        add(Element::Byte, 4);
    }
    if ((format & kNormal) != 0)
        add(Element::Float, 3);
    if ((format & kDiffuse) != 0)
        add(Element::Colour, 1);
    if ((format & kSpecular) != 0)
        add(Element::Colour, 1);
    add(Element::Float, int((format & kTexCountMask) >> kTexCountShift) * 2);
    return layout;
}

void Flatten(const nlohmann::json& value, std::vector<double>& numbers)
{
    if (value.is_array()) {
        for (const nlohmann::json& item : value)
            Flatten(item, numbers);
        return;
    }
    // A double holds every 32-bit colour exactly; a float would round large ones.
    numbers.push_back(value.get<double>());
}

// The type of the argument sets the width, so the casts at the calls decide the stored format.
template <typename T> void Append(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

} // namespace

std::string PackVertices(const nlohmann::json& vertices, uint32_t vertexFormat)
{
    const std::vector<Element> layout = LayoutOf(vertexFormat);
    std::string bytes;
    std::vector<double> numbers;
    for (const nlohmann::json& vertex : vertices) {
        numbers.clear();
        Flatten(vertex, numbers);
        // This check also keeps numbers[i] below within bounds.
        if (numbers.size() != layout.size())
            throw std::runtime_error("a vertex holds " + std::to_string(numbers.size()) +
                                     " numbers, its format " + std::to_string(layout.size()));
        for (size_t i = 0; i < layout.size(); ++i) {
            switch (layout[i]) {
            case Element::Float:
                Append(bytes, float(numbers[i]));
                break;
            case Element::Byte:
                Append(bytes, uint8_t(numbers[i]));
                break;
            case Element::Colour:
                Append(bytes, uint32_t(numbers[i]));
                break;
            }
        }
    }
    return bytes;
}

std::string PackIndices(const nlohmann::json& indices)
{
    std::string bytes;
    // Each index takes two bytes, so values must stay within 0 to 65535.
    for (const nlohmann::json& index : indices)
        Append(bytes, uint16_t(index.get<uint32_t>()));
    return bytes;
}

} // namespace ScenePackBuilder
