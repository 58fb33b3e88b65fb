// glimm_embed_resources <manifest.rc> <output folder> <symbol prefix> [generated folder]
//
// The generated folder is where manifest paths starting with "$<BUILD>/" point.
// Writes resources.S (the files, pulled in with .incbin), resource_table.cpp (the
// constant-initialised table the layer's FindResourceA reads) and resources.d (a
// depfile naming every embedded file, so a changed file re-runs the embedding).
#include "DialogCompiler.h"
#include "Manifest.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace EmbedResources;

namespace {

std::string CString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string DepfileEscape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

// Every run rewrites all outputs, so they are newer than the files they depend on;
// the assembler cannot see through .incbin, and a fresh resources.S rebuilds it.
void Write(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error(path.string() + ": cannot write");
}

constexpr uint16_t kDialogType = 5;

bool IsDialog(const ManifestEntry& entry)
{
    return entry.type.id == kDialogType;
}

// A dialog's text becomes its binary template, which is what gets embedded.
fs::path CompiledDialog(const fs::path& source, const fs::path& outDir, size_t index)
{
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> compiled;
    try {
        compiled = CompileDialog(text);
    } catch (const std::exception& error) {
        throw std::runtime_error(source.string() + ": " + error.what());
    }
    const fs::path output = outDir / ("dialog_" + std::to_string(index) + ".res");
    Write(output, std::string(compiled.begin(), compiled.end()));
    return output;
}

void CheckUnique(const std::vector<ManifestEntry>& entries)
{
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].type == entries[i - 1].type && entries[i].name == entries[i - 1].name)
            throw std::runtime_error("line " + std::to_string(entries[i].line) +
                                     ": resource listed twice (also line " +
                                     std::to_string(entries[i - 1].line) + ")");
    }
}

std::string KeyText(const Key& key)
{
    return key.id ? "nullptr" : CString(key.text);
}
std::string KeyId(const Key& key)
{
    return key.id ? std::to_string(*key.id) : "0";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: glimm_embed_resources <manifest.rc> <output folder> <symbol prefix> "
                     "[generated folder]\n";
        return 2;
    }
    try {
        const fs::path manifest = fs::absolute(argv[1]);
        const fs::path outDir = argv[2];
        std::string prefix = argv[3];
        std::replace_if(
            prefix.begin(), prefix.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        fs::create_directories(outDir);

        const fs::path generatedDir = argc == 5 ? fs::absolute(argv[4]) : fs::path();
        auto entries = ReadManifest(manifest, generatedDir);
        std::stable_sort(entries.begin(), entries.end(), [](const ManifestEntry& a, const ManifestEntry& b) {
            return a.type < b.type || (a.type == b.type && a.name < b.name);
        });
        CheckUnique(entries);

        std::ostringstream assembly, table, depfile;
        assembly << "// Generated from " << manifest.string() << "; do not edit.\n"
                 << "\t.section .rodata." << prefix << "_resources,\"a\"\n";
        table << "// Generated from " << manifest.string() << "; do not edit.\n"
              << "#include \"Platform/Files/ResourceTable.h\"\n\n";
        depfile << DepfileEscape((outDir / "resources.S").string()) << ": "
                << DepfileEscape(manifest.string());

        for (size_t i = 0; i < entries.size(); ++i) {
            const fs::path file = fs::absolute(entries[i].file);
            if (!fs::is_regular_file(file))
                throw std::runtime_error(manifest.string() + ":" + std::to_string(entries[i].line) +
                                         ": no such file " + file.string());
            const fs::path embedded = IsDialog(entries[i]) ? CompiledDialog(file, outDir, i) : file;
            const std::string symbol = prefix + "_resource_" + std::to_string(i);
            // A zero byte after each file lets a text resource be read as a C string;
            // it is not part of the resource's size.
            assembly << "\t.balign 16\n\t.globl " << symbol << "\n\t.hidden " << symbol << "\n"
                     << symbol << ":\n\t.incbin " << CString(embedded.string()) << "\n\t.byte 0\n";
            table << "extern \"C\" const unsigned char " << symbol << "[];\n";
            depfile << " " << DepfileEscape(file.string());
            entries[i].file = embedded;
        }
        assembly << "\t.section .note.GNU-stack,\"\",@progbits\n";

        table << "\nnamespace {\n";
        if (entries.empty()) {
            table << "constexpr const Platform::ResourceEntry* kEntries = nullptr;\n";
        } else {
            table << "constexpr Platform::ResourceEntry kEntries[] = {\n";
            for (size_t i = 0; i < entries.size(); ++i) {
                const auto& entry = entries[i];
                table << "    {" << KeyText(entry.type) << ", " << KeyId(entry.type) << ", "
                      << KeyText(entry.name) << ", " << KeyId(entry.name) << ", " << prefix << "_resource_"
                      << i << ", " << fs::file_size(entry.file) << "u},\n";
            }
            table << "};\n";
        }
        table << "} // namespace\n\n"
              << "constinit const Platform::ResourceTable Platform::g_ResourceTable{kEntries, "
              << entries.size() << "u};\n";
        depfile << "\n";

        Write(outDir / "resources.S", assembly.str());
        Write(outDir / "resource_table.cpp", table.str());
        Write(outDir / "resources.d", depfile.str());
    } catch (const std::exception& error) {
        std::cerr << "glimm_embed_resources: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
