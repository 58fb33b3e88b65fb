/*
 * Parses the bytes of a dialog template, plain or extended, into a DialogTemplate.
 * ReadDialogTemplate reads the header and calls ReadItem for each control, both drawing on one
 * TemplateReader that moves forward through the data. The order of the reads is the binary layout,
 * so a field must be read even when its value is dropped. Running out of data sets a lasting flag
 * that is checked before the result is returned.
 */
#include "Platform/Windows/DialogTemplate.h"

#include "Platform/Win32/CodePages.h"
#include "Platform/Windows/DialogStyles.h"

#include <algorithm>
#include <cstring>

namespace Platform::Windowing {

namespace {

constexpr WORD kOrdinalMarker = 0xFFFF;
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr size_t kDoubleWord = 4;

// Reads the little-endian fields of a template, failing softly at its end.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool Failed() const { return m_failed; }

    WORD Word()
    {
        // A failed read returns 0 and does not advance. The flag stays set, so callers can read
        // many fields and check once.
        if (m_at + 2 > m_size) {
            m_failed = true;
            return 0;
        }
        // Built from single bytes, so the data needs no alignment: 34 12 gives 0x1234.
        const WORD value = static_cast<WORD>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return value;
    }
    DWORD Double()
    {
        // The low word is read in its own statement because the order of two calls within one
        // expression is not fixed.
        const DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    BYTE Byte()
    {
        if (m_at + 1 > m_size) {
            m_failed = true;
            return 0;
        }
        return m_data[m_at++];
    }
    // Rounds up relative to the template's start, not the memory address: 5 becomes 8, and 8 stays
    // 8. The position may pass the end, in which case the next read fails.
    void AlignToDouble() { m_at = (m_at + kDoubleWord - 1) / kDoubleWord * kDoubleWord; }

    // A zero-terminated UTF-16 text, as ANSI text.
    std::string Text()
    {
        std::vector<WCHAR> units;
        for (WORD unit = Word(); unit != 0 && !m_failed; unit = Word())
            units.push_back(unit);
        return Ansi(units);
    }
    // A text, or an ordinal after the marker (returned as "#<number>" in `ordinal`).
    std::string TextOrOrdinal(std::optional<WORD>& ordinal)
    {
        // Peeks without advancing, because a word that is not the marker is the first character of
        // the text. With under two bytes left, Text() records the failure.
        if (m_at + 2 <= m_size && (m_data[m_at] | (m_data[m_at + 1] << 8)) == kOrdinalMarker) {
            Word();
            ordinal = Word();
            return {};
        }
        return Text();
    }
    DialogUnitRect Rect()
    {
        DialogUnitRect rect;
        // Through SHORT the sign survives: 0xFFFF becomes -1, not 65535.
        rect.x = static_cast<SHORT>(Word());
        rect.y = static_cast<SHORT>(Word());
        rect.cx = static_cast<SHORT>(Word());
        rect.cy = static_cast<SHORT>(Word());
        return rect;
    }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_failed = false;

    static std::string Ansi(const std::vector<WCHAR>& units)
    {
        if (units.empty())
            return {};
        const int count = static_cast<int>(units.size());
        // The first call only measures. As the count is explicit and excludes the terminator, the
        // size is exactly the length of the string.
        const int size = WideCharToMultiByte(CP_ACP, 0, units.data(), count, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, units.data(), count, text.data(), size, nullptr, nullptr);
        return text;
    }
};

std::string ClassOfAtom(WORD atom)
{
    const auto& atoms = DialogStyles::kClassAtoms;
    const auto found = std::find_if(atoms.begin(), atoms.end(),
                                    [&](const DialogStyles::ClassAtom& a) { return a.atom == atom; });
    // An atom outside the table is kept as decimal text: 0x0083 becomes "#131".
    return found != atoms.end() ? std::string(found->name) : "#" + std::to_string(atom);
}

DialogItemTemplate ReadItem(TemplateReader& in, bool extended)
{
    DialogItemTemplate item;
    // Each item starts on a four-byte boundary, while the texts or extra data before it can end
    // anywhere.
    in.AlignToDouble();
    if (extended) {
        in.Double(); // help id
        // The extended layout stores the extended style before the style, the plain one after it.
        item.exStyle = in.Double();
        item.style = in.Double();
    } else {
        item.style = in.Double();
        item.exStyle = in.Double();
    }
    item.rect = in.Rect();
    // The 32-bit id of the extended layout is cut to its low 16 bits and sign-extended, so 0xFFFF
    // gives -1 in both layouts.
    item.id = extended ? static_cast<int>(static_cast<SHORT>(in.Double())) : static_cast<SHORT>(in.Word());
    std::optional<WORD> classAtom;
    item.className = in.TextOrOrdinal(classAtom);
    if (classAtom)
        item.className = ClassOfAtom(*classAtom);
    std::optional<WORD> textOrdinal;
    item.text = in.TextOrOrdinal(textOrdinal);
    // Extra creation data is skipped, not kept, so that the next item is found behind it.
    const WORD extra = in.Word();
    for (WORD i = 0; i < extra; ++i)
        in.Byte();
    return item;
}

} // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const BYTE* data, size_t size)
{
    if (!data)
        return std::nullopt;
    TemplateReader in(data, size);
    DialogTemplate dialog;
    const WORD version = in.Word();
    // The second word is read only when the first is 1. If the signature does not match, reading
    // restarts at the beginning, because the words taken so far belong to the plain layout's
    // style.
    const bool extended = version == 1 && in.Word() == kExtendedSignature;
    if (extended) {
        in.Double(); // help id
        dialog.exStyle = in.Double();
        dialog.style = in.Double();
    } else {
        in = TemplateReader(data, size);
        dialog.style = in.Double();
        dialog.exStyle = in.Double();
    }
    const WORD count = in.Word();
    dialog.rect = in.Rect();
    std::optional<WORD> ordinal;
    in.TextOrOrdinal(ordinal); // menu: dialogs here have none
    in.TextOrOrdinal(ordinal); // class: always the dialog class
    dialog.caption = in.Text();
    // The font fields are present only with this style bit; reading them without it would consume
    // the first item's bytes.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = in.Word();
        if (extended) {
            in.Word(); // weight
            in.Byte(); // italic
            in.Byte(); // character set
        }
        dialog.fontName = in.Text();
    }
    // Stops at the first item that runs past the end, so a large count in short data does not keep
    // the loop going. That partial item is dropped with the whole template below.
    for (WORD i = 0; i < count && !in.Failed(); ++i)
        dialog.items.push_back(ReadItem(in, extended));
    if (in.Failed())
        return std::nullopt;
    return dialog;
}

} // namespace Platform::Windowing
