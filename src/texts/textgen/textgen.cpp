// Build step: reads the editor's texts (UTF-8, src/texts/texts.txt),
// converts each to GB2312 with iconv and writes a header of constexpr byte
// arrays. Every byte outside printable ASCII is written as an octal escape,
// so the compiler's execution character set plays no part, and each text
// carries a static_assert of its length and checksum as the generator saw it.
//
// The table: `NAME "text"` defines one text; `NAME[]` starts a list whose
// items are the quoted texts on the indented lines after it. Inside quotes
// \" and \\ stand for themselves. Lines starting with # and blank lines are
// ignored.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    bool list = false;
    std::vector<std::string> texts;  // GB2312 bytes
};

// FNV-1a, as texts_detail::checksum in the generated header.
uint64_t checksum(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

bool to_gb2312(iconv_t cd, const std::string& utf8, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* o = buffer.data();
    size_t out_left = buffer.size();
    if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1)) return false;
    out.assign(buffer.data(), buffer.size() - out_left);
    return true;
}

// The quoted text starting at line[pos] (the opening quote), unescaped.
bool quoted(const std::string& line, size_t pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"') return false;
    text.clear();
    for (size_t i = pos + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            text += line[++i];
        } else if (line[i] == '"') {
            return line.find_first_not_of(" \t", i + 1) == std::string::npos;
        } else {
            text += line[i];
        }
    }
    return false;
}

std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

bool valid_name(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyphed_textgen TEXTS_TXT OUTPUT_H\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "glyphed_textgen: cannot read %s\n", argv[1]);
        return 1;
    }
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "glyphed_textgen: iconv has no GB2312 conversion\n");
        return 1;
    }
    std::vector<Entry> entries;
    std::string line;
    int number = 0;
    auto fail = [&](const char* why) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, why);
        iconv_close(cd);
        return 1;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::string utf8, bytes;
        if (line[0] == ' ' || line[0] == '\t') {
            if (entries.empty() || !entries.back().list) return fail("an item outside a list");
            if (!quoted(line, line.find_first_not_of(" \t"), utf8)) return fail("a bad text");
            if (!to_gb2312(cd, utf8, bytes)) return fail("a character outside GB2312");
            entries.back().texts.push_back(bytes);
            continue;
        }
        const size_t end = line.find_first_of(" \t[");
        Entry e;
        e.name = line.substr(0, end);
        if (!valid_name(e.name)) return fail("a bad name");
        for (const Entry& other : entries)
            if (other.name == e.name) return fail("a name defined twice");
        if (end != std::string::npos && line.compare(end, 2, "[]") == 0) {
            if (line.find_first_not_of(" \t", end + 2) != std::string::npos)
                return fail("text after a list's name");
            e.list = true;
        } else {
            if (end == std::string::npos || !quoted(line, line.find_first_not_of(" \t", end), utf8))
                return fail("a bad text");
            if (!to_gb2312(cd, utf8, bytes)) return fail("a character outside GB2312");
            e.texts.push_back(bytes);
        }
        entries.push_back(e);
    }
    iconv_close(cd);

    std::string out;
    out += "// Generated by glyphed_textgen from src/texts/texts.txt; do not edit.\n";
    out += "// The editor's texts as GB2312 bytes.\n#pragma once\n\n#include <cstddef>\n";
    out += "#include <cstdint>\n\nnamespace texts {\n\n";
    out += "namespace texts_detail {\n";
    out += "constexpr uint64_t checksum(const char* s) {\n";
    out += "    uint64_t h = 0xcbf29ce484222325ull;\n";
    out += "    for (; *s != 0; ++s) h = (h ^ uint8_t(*s)) * 0x100000001b3ull;\n";
    out += "    return h;\n}\n";
    out += "constexpr size_t length(const char* s) {\n";
    out += "    size_t n = 0;\n    while (s[n] != 0) ++n;\n    return n;\n}\n";
    out += "}  // namespace texts_detail\n\n";
    std::string checks;
    std::string all = "// Every text in table order, for the check against the table.\n";
    all += "struct NamedText {\n    const char* name;\n    const char* text;\n};\n";
    all += "inline constexpr NamedText all_texts[] = {\n";
    auto check = [&](const std::string& expr, const std::string& bytes) {
        all += "    {\"" + expr + "\", " + expr + "},\n";
        char buf[160];
        std::snprintf(buf, sizeof buf, "texts_detail::length(%s) == %zuu && ", expr.c_str(),
                      bytes.size());
        checks += "static_assert(" + std::string(buf);
        std::snprintf(buf, sizeof buf, "texts_detail::checksum(%s) == 0x%016llxull);\n",
                      expr.c_str(), static_cast<unsigned long long>(checksum(bytes)));
        checks += buf;
    };
    for (const Entry& e : entries) {
        if (!e.list) {
            out += "inline constexpr char " + e.name + "[] = " + literal(e.texts[0]) + ";\n";
            check(e.name, e.texts[0]);
            continue;
        }
        out += "inline constexpr const char* " + e.name + "[] = {\n";
        for (size_t i = 0; i < e.texts.size(); ++i) {
            out += "    " + literal(e.texts[i]) + ",\n";
            check(e.name + "[" + std::to_string(i) + "]", e.texts[i]);
        }
        out += "};\n";
    }
    out += "\n" + all + "};\n";
    out += "\n// The bytes each compiler holds are the bytes iconv gave.\n" + checks;
    out += "\n}  // namespace texts\n";

    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "glyphed_textgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
