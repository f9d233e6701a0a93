// glyphed-tool font, vectorize, convert's cut-glyph warning and export's
// merged contents.plist, end to end; the UFO update's all-or-nothing
// behaviour through the library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fontfile/child_process.h"
#include "fontfile/cjk_metadata.h"
#include "fontfile/export_glif.h"
#include "fontfile/font_fixture.h"
#include "fontfile/font_reader.h"
#include "pipeline/glyph_outlines.h"
#include "fontfile/placed_documents.h"
#include "fontfile/plist.h"
#include "fontfile/ufo_tree.h"
#include "fontfile/ufo_writer.h"

using namespace font_test;
namespace fs = std::filesystem;

namespace {

// What a run left behind. A status of -1 stands for a run ended by a signal, so it can't be
// mistaken for an exit code of the tool.
struct ToolResult {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

// Runs the tool with the arguments; path_variable, when given, is its PATH.
// bounded: the run is stopped after 20 s and may write no file over 256 MB
// (a run that reads a FIFO or /dev/zero ends instead of hanging the test).
ToolResult run_tool_env(const std::string& dir, const std::vector<std::string>& args,
                        const char* path_variable = nullptr, bool bounded = false) {
    // Both files have fixed names in the test's own folder, so two runs in one folder must not
    // overlap. They are removed before returning, which keeps them out of the folder listings that
    // tests make afterwards.
    const std::string out_file = dir + "/run.stdout", err_file = dir + "/run.stderr";
    // Empties the stdio buffers before the fork, so that the child doesn't start with a copy of
    // output still waiting to be written.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        // Set in the child, so the test process keeps its own PATH. execv doesn't search PATH, so
        // the tool itself still starts with a PATH of "/nonexistent"; what changes is which
        // programs the tool can find.
        if (path_variable) setenv("PATH", path_variable, 1);
        if (bounded) {
            // 256 << 20 is 268435456 bytes. By default, passing the size limit or the alarm ends
            // the process by a signal, which comes back as status -1, so a test that expects 1
            // also fails on a run that had to be stopped.
            struct rlimit size = {256 << 20, 256 << 20};
            setrlimit(RLIMIT_FSIZE, &size);
            alarm(20);  // kept across the exec
        }
        std::vector<char*> argv;
        std::string tool = GLYPHED_TOOL_BIN;
        argv.push_back(tool.data());
        // execv wants pointers to writable characters, and args is const. The copy must not change
        // size once its pointers are in argv, and it lives until the exec replaces the process.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // Reached when execv fails. _exit leaves without running the exit handlers the child has
        // inherited from the test process; 127 is what a shell returns for a command it can't
        // find.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ToolResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out_file);
    r.err = slurp(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return r;
}

// A family name in UTF-8, as a shell passes it (the sources compile their
// literals to GB18030).
const std::string SONGTI = "\xE5\xAE\x8B\xE4\xBD\x93";

using cells = std::function<bool(int x, int y)>;

// Writes a 256 x 256 bitmap file: four header bytes left at zero, then 32 bytes for each row,
// leftmost cell in the highest bit, 8196 bytes in all. Cell (10, 1) is in byte 4 + 32 + 1 = 37, as
// bit 0x80 >> 2 = 0x20.
void write_dm(const std::string& path, const cells& ink) {
    std::vector<uint8_t> bytes(4 + 256 * 32, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (ink(x, y)) bytes[4 + 32 * y + x / 8] |= uint8_t(0x80 >> (x % 8));
    write_bytes(path, bytes);
}

// A bar of 160 x 30 cells, traced as a single outline without a hole.
const cells BLOCK = [](int x, int y) { return x >= 40 && x < 200 && y >= 60 && y < 90; };
// A ring between radius 40 and radius 70 around (128, 128). Its hole gives it a second outline, so
// it also covers glyphs of more than one contour.
const cells RING = [](int x, int y) {
    int r = (x - 128) * (x - 128) + (y - 128) * (y - 128);
    return r >= 40 * 40 && r <= 70 * 70;
};

// The .glif the font command makes of a bitmap: every outline tracing
// yields, placed on the ink's edge.
std::string expected_glif(const cells& ink, const std::string& name, uint32_t unicode,
                          bool fit = false) {
    // Tracing works on the global model of the test process, so what an earlier call painted must
    // be cleared first. The tool runs in a process of its own and doesn't see this state.
    reset_model();
    // The model's bitmap is stored by columns, x * 256 + y, whereas write_dm stores the same cells
    // by rows; swapping the two would transpose the glyph.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            if (ink(x, y)) glyph.glyph_bitmap[x * 256 + y] = CELL_INK;
    return glif_placed_document(place_glyph(trace_glyph_outlines(fit), outline_place::ink_edge),
                                name, unicode, 224, glif_numbers::binary_256);
}

// A glyph as the UFO holds it: the document with the vertical metrics the
// writer adds.
std::string in_ufo(const std::string& glif) { return glif_with_vertical_metrics(glif, 224); }

// Every file below dir with its content.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    // Folders are entered as "/", so that an empty folder that appears or disappears shows up when
    // two snapshots are compared. Modes, owners and times are not part of it.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? slurp(e.path()) : "/";
    return out;
}

// A file that doesn't parse is reported with its path and the parser's reason, but the test goes
// on with whatever value the parser left.
plist_value read_plist(const std::string& path) {
    plist_value v;
    std::string reason;
    EXPECT_TRUE(parse_plist(slurp(path), v, reason)) << path << ": " << reason;
    return v;
}

// A null array, as find gives for a key that isn't there, yields an empty list; the comparison
// then fails with a readable message instead of the test crashing.
std::vector<std::string> strings_of(const plist_value* array) {
    std::vector<std::string> out;
    if (array)
        for (const plist_value& v : array->items) out.push_back(v.text);
    return out;
}

// Every test starts with a scratch folder of its own that holds a font file with the codes 8801
// and 9184 and two bitmaps whose file names carry their code points.
class FontTool : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        font = fresh();
        std::string reason;
        // write_font_character stores what library holds at that moment, so library is filled anew
        // before each write. The two characters get different contents, and a mix-up of the codes
        // shows in the outlines.
        set_library({5, 9});
        ASSERT_TRUE(write_font_character(font, char_index_of(8801), library, reason)) << reason;
        set_library({4});
        ASSERT_TRUE(write_font_character(font, char_index_of(9184), library, reason)) << reason;
        write_dm(path("uni4E00.dm"), BLOCK);
        write_dm(path("u20001.dm"), RING);
    }
    // The .glif of a font file's code as the font command makes it.
    std::string font_glif(int code, const std::string& name, uint32_t unicode) {
        // The outlines come from the font file on disk and are not traced again; they are only
        // placed on the ink's edge. The stored points are therefore what the tool's result is
        // measured against.
        std::vector<uint8_t> bytes = read_bytes(font);
        font_character ch;
        font_file_error error;
        EXPECT_TRUE(
            read_font_character(bytes.data(), bytes.size(), char_index_of(code), ch, error));
        glyph_contours contours;
        for (const font_contour& c : ch.contours) contours.push_back(c.points);
        return glif_placed_document(place_glyph(contours, outline_place::ink_edge), name, unicode,
                                    224, glif_numbers::binary_256);
    }
    std::string font;
};

TEST_F(FontTool, WritesACompleteUfo) {
    write_bytes(path("map.txt"), {});
    // A map line holds a code, its code point and, if wanted, a glyph name. Lines starting with #
    // are skipped.
    std::string map = "# the first code has a name of its own\n8801 U+4E01 ding\n";
    write_bytes(path("map.txt"), std::vector<uint8_t>(map.begin(), map.end()));
    ToolResult r = run_tool_env(dir, {"font", font, path("uni4E00.dm"), path("u20001.dm"), "--map",
                                      path("map.txt"), "-o", path("a.ufo")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Code 9184 has no map line: its user-area code point is all it has.
    EXPECT_EQ(r.err, "glyphed-tool: font: 1 glyphs on private-use code points\n");
    const std::string ufo = path("a.ufo");
    plist_value meta = read_plist(ufo + "/metainfo.plist");
    EXPECT_EQ(meta.find("formatVersion")->text, "3");
    plist_value info = read_plist(ufo + "/fontinfo.plist");
    EXPECT_EQ(info.find("familyName")->text, "glyphed");
    EXPECT_EQ(info.find("styleName")->text, "Regular");
    EXPECT_EQ(info.find("postscriptFontName")->text, "glyphed-Regular");
    // The three numbers belong together: 224 above the baseline and 32 below it make up the 256
    // units of the em, one for each row of the bitmap.
    EXPECT_EQ(info.find("unitsPerEm")->text, "256");
    EXPECT_EQ(info.find("ascender")->text, "224");
    EXPECT_EQ(info.find("descender")->text, "-32");
    EXPECT_NE(info.find("versionMajor"), nullptr);
    EXPECT_TRUE(fs::exists(ufo + "/layercontents.plist"));

    plist_value contents = read_plist(ufo + "/glyphs/contents.plist");
    std::vector<std::string> names;
    for (const auto& e : contents.entries) names.push_back(e.first);
    // Glyphs are listed in the order of the sources, with .notdef added last, while
    // public.glyphOrder below puts it first. Read as two-digit rows and cells of 94, code 9184
    // lies 3 * 94 + 83 = 365 places after 8801; 8801 is U+E234 when no map names it, and E234 plus
    // 16D is E3A1.
    EXPECT_EQ(names, (std::vector<std::string>{"ding", "uniE3A1", "uni4E00", "u20001", ".notdef"}));
    plist_value lib = read_plist(ufo + "/lib.plist");
    EXPECT_EQ(strings_of(lib.find("public.glyphOrder")),
              (std::vector<std::string>{".notdef", "ding", "uniE3A1", "uni4E00", "u20001"}));

    // Every glyph is the traced (or stored) outline placed on the ink's edge.
    EXPECT_EQ(slurp(ufo + "/glyphs/uni4E_00.glif"),
              in_ufo(expected_glif(BLOCK, "uni4E00", 0x4E00)));
    EXPECT_EQ(slurp(ufo + "/glyphs/u20001.glif"), in_ufo(expected_glif(RING, "u20001", 0x20001)));
    EXPECT_EQ(slurp(ufo + "/glyphs/ding.glif"), in_ufo(font_glif(8801, "ding", 0x4E01)));
    EXPECT_EQ(slurp(ufo + "/glyphs/uniE_3A_1.glif"), in_ufo(font_glif(9184, "uniE3A1", 0xE3A1)));

    // vectorize writes the same document of one bitmap.
    ToolResult v =
        run_tool_env(dir, {"vectorize", path("uni4E00.dm"), "-o", "-", "--format", "glif"});
    ASSERT_EQ(v.status, 0) << v.err;
    // Compared without in_ufo: the vertical metrics are added when a glyph goes into a UFO, and
    // vectorize writes the plain document.
    EXPECT_EQ(v.out, expected_glif(BLOCK, "uni4E00", 0x4E00));
    // Nothing is left beside the UFO but the lock file of its writers.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".a.ufo.new"), std::string::npos);
}

TEST_F(FontTool, AUfoSourceGivesAllItsGlyphsAsTheyAre) {
    ASSERT_EQ(
        run_tool_env(dir, {"font", path("uni4E00.dm"), path("u20001.dm"), "-o", path("a.ufo")})
            .status,
        0);
    // The first UFO is now a source beside the font file. Its glyphs must arrive byte for byte,
    // not traced or written anew.
    ToolResult r = run_tool_env(dir, {"font", path("a.ufo"), font, "-o", path("b.ufo")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* glif : {"/glyphs/uni4E_00.glif", "/glyphs/u20001.glif"})
        EXPECT_EQ(slurp(path("b.ufo") + glif), slurp(path("a.ufo") + glif)) << glif;
    // No map is given here, so code 8801 falls back to its private-use code point and the name
    // uniE234.
    EXPECT_TRUE(fs::exists(path("b.ufo") + "/glyphs/uniE_234.glif")) << "the font file's too";

    // A code point twice, and a folder that is no UFO.
    r = run_tool_env(dir, {"font", path("a.ufo"), path("uni4E00.dm"), "-o", path("c.ufo")});
    EXPECT_EQ(r.status, 1);
    // The message names both sides of the clash: the code point and the glyph of the earlier
    // source that already has it.
    EXPECT_NE(r.err.find("U+4E00 is also the code point of " + path("a.ufo") + ": glyph uni4E00"),
              std::string::npos)
        << r.err;
    fs::create_directory(path("plain"));
    r = run_tool_env(dir, {"font", path("plain"), "-o", path("c.ufo")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a directory, not a UFO source"), std::string::npos) << r.err;
    // Neither of the two refused runs may leave an output, so one check after both is enough.
    EXPECT_FALSE(fs::exists(path("c.ufo")));
}

TEST_F(FontTool, UpdatesAnExistingUfoKeepingWhatItHolds) {
    const std::string ufo = path("a.ufo");
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", ufo}).status, 0);
    // What another tool put there.
    plist_value info = read_plist(ufo + "/fontinfo.plist");
    // Each of the following edits adds something the tool doesn't write itself: a key in
    // fontinfo.plist, one in lib.plist, a listed glyph with its file, and a data folder. An update
    // that rebuilt the UFO from its own sources alone would lose them.
    info.set("copyright", plist_value::string_value("(c) someone"));
    write_bytes(ufo + "/fontinfo.plist", {});
    std::string text = write_plist(info);
    write_bytes(ufo + "/fontinfo.plist", std::vector<uint8_t>(text.begin(), text.end()));
    plist_value lib = read_plist(ufo + "/lib.plist");
    lib.set("com.example.keep", plist_value::integer_value(7));
    text = write_plist(lib);
    write_bytes(ufo + "/lib.plist", std::vector<uint8_t>(text.begin(), text.end()));
    plist_value contents = read_plist(ufo + "/glyphs/contents.plist");
    contents.set("other", plist_value::string_value("other.glif"));
    text = write_plist(contents);
    write_bytes(ufo + "/glyphs/contents.plist", std::vector<uint8_t>(text.begin(), text.end()));
    // The glyph has a code point of its own, U+4E08, so that it doesn't clash with the U+4E00 and
    // U+4E01 of the update.
    text =
        "<?xml version=\"1.0\"?>\n<glyph name=\"other\" format=\"2\"><advance width=\"256\"/>"
        "<unicode hex=\"4E08\"/><outline/></glyph>\n";
    write_bytes(ufo + "/glyphs/other.glif", std::vector<uint8_t>(text.begin(), text.end()));
    fs::create_directories(ufo + "/data/org.example");
    write_bytes(ufo + "/data/org.example/notes.txt", {'h', 'i'});
    const std::string other_before = slurp(ufo + "/glyphs/other.glif");

    // The block is redrawn as a ring; a new glyph joins; the names change.
    write_dm(path("uni4E00.dm"), RING);
    // Now uni4E00.dm holds the ring, and the block moves to the new uni4E01.dm. If the update kept
    // the old uni4E00 glyph, the comparison with the ring would fail.
    write_dm(path("uni4E01.dm"), BLOCK);
    ToolResult r = run_tool_env(dir, {"font", path("uni4E00.dm"), path("uni4E01.dm"), "-o", ufo,
                                      "--family", SONGTI, "--style", "Bold"});
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(slurp(ufo + "/glyphs/uni4E_00.glif"), in_ufo(expected_glif(RING, "uni4E00", 0x4E00)));
    EXPECT_EQ(slurp(ufo + "/glyphs/uni4E_01.glif"),
              in_ufo(expected_glif(BLOCK, "uni4E01", 0x4E01)));
    EXPECT_EQ(slurp(ufo + "/glyphs/other.glif"), other_before);
    EXPECT_EQ(slurp(ufo + "/data/org.example/notes.txt"), "hi");
    info = read_plist(ufo + "/fontinfo.plist");
    EXPECT_EQ(info.find("copyright")->text, "(c) someone");
    EXPECT_EQ(info.find("familyName")->text, SONGTI);
    EXPECT_EQ(info.find("styleName")->text, "Bold");
    // The PostScript name follows the new style but not the new family: SONGTI is not ASCII, and a
    // PostScript font name has to be, so "glyphed" stays in front.
    EXPECT_EQ(info.find("postscriptFontName")->text, "glyphed-Bold");
    lib = read_plist(ufo + "/lib.plist");
    EXPECT_EQ(lib.find("com.example.keep")->text, "7");
    // "other" was put into contents.plist but not into the glyph order, and the update doesn't add
    // it there; it adds just the glyph it brings itself.
    EXPECT_EQ(strings_of(lib.find("public.glyphOrder")),
              (std::vector<std::string>{".notdef", "uni4E00", "uni4E01"}));
    contents = read_plist(ufo + "/glyphs/contents.plist");
    std::vector<std::string> names;
    for (const auto& e : contents.entries) names.push_back(e.first);
    // Entries already in the list keep their places, also the redrawn uni4E00, and the new glyph
    // goes to the end.
    EXPECT_EQ(names, (std::vector<std::string>{"uni4E00", ".notdef", "other", "uni4E01"}));

    // Without --family and --style the stored names stay.
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E01.dm"), "-o", ufo}).status, 0);
    EXPECT_EQ(read_plist(ufo + "/fontinfo.plist").find("familyName")->text, SONGTI);
}

TEST_F(FontTool, BadInputIsOneLineNamingTheFileAndChangesNothing) {
    const std::string ufo = path("old.ufo");
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", ufo}).status, 0);
    // Writes a text file into the scratch folder and returns its full path, which the cases use
    // both as an argument and as the text to look for in the message.
    auto put = [&](const std::string& name, const std::string& text) {
        write_bytes(path(name), std::vector<uint8_t>(text.begin(), text.end()));
        return path(name);
    };
    const std::string bad_map = put("bad.map", "8801 U+4E00\n9184 U+D800\n");
    const std::string far_map = put("far.map", "8801 U+110000\n");
    const std::string unparsable_map = put("junk.map", "# a comment\n\n8801\n");
    // Here 8801 takes the code point of uni4E00.dm; the next map gives it another code point but
    // the same glyph name. The later source is the one to be named: the bitmap when the font file
    // comes first, the font file's code when the bitmap does.
    const std::string same_cp = put("same.map", "8801 U+4E00\n");
    const std::string same_name = put("name.map", "8801 U+4E05 uni4E00\n");
    write_dm(path("glyph.dm"), BLOCK);
    std::vector<uint8_t> broken = read_bytes(font);
    // Code 9184 is 383 past 8801, the first code of the file, so its 512-byte record starts at 383
    // * 512 = 196096. A point takes three bytes, and 10 is not divisible by three.
    broken[383 * 512] = 10;  // code 9184: a length that is no multiple of 3
    write_bytes(path("broken.e00"), broken);
    // A whole bitmap file has 8196 bytes; 8164 is one row of 32 bytes less.
    write_bytes(path("short.dm"), std::vector<uint8_t>(8164, 0));
    fs::create_directory(path("folder.dm"));
    // An existing UFO of other units, and a glyph there holding U+4E07.
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", path("units.ufo")}).status, 0);
    std::string units = slurp(path("units.ufo/fontinfo.plist"));
    // "<integer>256</integer>" is 22 characters long: 9 for the opening tag, 3 digits and 10 for
    // the closing tag. The length has to match the searched text, or the property list would no
    // longer parse and the case would test something else.
    units.replace(units.find("<integer>256</integer>"), 22, "<integer>1000</integer>");
    put("units.ufo/fontinfo.plist", units);
    write_dm(path("uni4E07.dm"), RING);
    // A map can also name a bitmap by its path. This one gets U+4E00 under the name wan, while
    // old.ufo has that code point in uni4E00. Since the names differ, it is a clash and not a
    // redrawing of the glyph there.
    const std::string taken = put("taken.map", "" + path("uni4E07.dm") + " U+4E00 wan\n");

    struct Case {
        const char* what;
        std::vector<std::string> args;  // sources and options; -o is added unless given
        std::string named;              // the file (and line) the message names
        std::string out = "";           // the output; empty: a new .ufo that must not appear
    } cases[] = {
        {"missing source", {path("nothing.dm")}, path("nothing.dm")},
        {"folder as source", {path("folder.dm")}, path("folder.dm")},
        {"too short", {path("short.dm")}, path("short.dm")},
        {"font file the reader refuses", {path("broken.e00")}, path("broken.e00") + ": code 9184"},
        {"map line that does not parse", {font, "--map", unparsable_map}, unparsable_map + ":3:"},
        {"surrogate", {font, "--map", bad_map}, bad_map + ":2:"},
        {"beyond U+10FFFF", {font, "--map", far_map}, far_map + ":1:"},
        {"missing map", {font, "--map", path("none.map")}, path("none.map")},
        {"no code point", {path("glyph.dm")}, path("glyph.dm")},
        {"same code point twice", {font, path("uni4E00.dm"), "--map", same_cp}, path("uni4E00.dm")},
        {"same name twice", {path("uni4E00.dm"), font, "--map", same_name}, font + ": code 8801"},
        {"another extension", {path("uni4E00.dm")}, path("x.otf2"), path("x.otf2")},
        {"existing UFO of other units",
         {path("uni4E00.dm")},
         path("units.ufo/fontinfo.plist"),
         path("units.ufo")},
        {"code point of another glyph there",
         {path("uni4E07.dm"), "--map", taken},
         path("uni4E07.dm"),
         ufo},
    };
    // Taken after all the inputs are prepared, so that a difference later on can come only from a
    // run of the tool.
    const auto old_ufo = snapshot(ufo);
    const auto units_ufo = snapshot(path("units.ufo"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"font"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string out = c.out.empty() ? path("new.ufo") : c.out;
        args.insert(args.end(), {"-o", out});
        ToolResult r = run_tool_env(dir, args);
        EXPECT_EQ(r.status, 1);
        // Exactly one line end: neither a silent failure nor a second message for the same fault
        // passes.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("new.ufo")));
        EXPECT_FALSE(fs::exists(path("x.otf2")));
        // Both existing UFOs are compared after every case, not just the one used as output, so a
        // change is reported under the case that caused it.
        EXPECT_EQ(snapshot(ufo), old_ufo);
        EXPECT_EQ(snapshot(path("units.ufo")), units_ufo);
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

TEST_F(FontTool, OpenTypeThroughFontmake) {
    // The real fontmake compiles both flavours.
    for (const char* ext : {".otf", ".ttf"}) {
        SCOPED_TRACE(ext);
        const std::string out = path(std::string("a") + ext);
        ToolResult r = run_tool_env(dir, {"font", font, path("uni4E00.dm"), "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<uint8_t> head = read_bytes(out);
        ASSERT_GT(head.size(), 4u);
        // An OpenType font with CFF outlines starts with "OTTO", one with TrueType outlines with
        // the bytes 0, 1, 0, 0. The length 4 is needed because the string starts with a zero byte
        // and would otherwise be empty.
        EXPECT_EQ(std::string(head.begin(), head.begin() + 4),
                  std::string(ext) == ".otf" ? std::string("OTTO") : std::string("\0\1\0\0", 4));
    }

    // Without fontmake on PATH: one line naming the package, nothing written.
    ToolResult none =
        run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", path("b.otf")}, "/nonexistent");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;
    EXPECT_NE(none.err.find("fontmake"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(path("b.otf")));

    // A fontmake that fails has its messages passed on; one that claims
    // success without a font is caught. Neither leaves a file.
    fs::create_directory(path("bin"));
    // Puts a shell script in the place of fontmake and makes it executable. The runs below have
    // this folder alone as their PATH, which is enough, since /bin/sh is given by its full path
    // and echo and exit are built into the shell.
    auto fake = [&](const std::string& body) {
        std::string script = "#!/bin/sh\n" + body + "\n";
        write_bytes(path("bin/fontmake"), std::vector<uint8_t>(script.begin(), script.end()));
        fs::permissions(path("bin/fontmake"), fs::perms::owner_all);
    };
    fake("echo 'fontmake: the compiler broke' >&2; exit 1");
    ToolResult failed =
        run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", path("c.otf")}, path("bin").c_str());
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("the compiler broke"), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(path("c.otf")));
    // This script succeeds without writing a font, so the exit status alone can't tell the tool
    // that the compilation worked.
    fake("exit 0");
    ToolResult empty =
        run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", path("c.ttf")}, path("bin").c_str());
    EXPECT_EQ(empty.status, 1);
    EXPECT_FALSE(fs::exists(path("c.ttf")));
    // rfind with position 0 is a test for a prefix: nothing whose name starts with ".c." may
    // remain beside the two refused outputs.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".c.", 0), 0u) << e.path();
}

TEST_F(FontTool, ConvertSaysWhenOutlinesAreLeftOut) {
    const std::string busy = std::string(GLYPHED_SOURCE_DIR) + "/examples/busy.dm";
    ToolResult cut = run_tool_env(
        dir, {"convert", "--matrix", busy, "--face", "1", "--code", "8802", "--font-dir", dir});
    // Status 3 is neither success nor failure: the character was saved, but with outlines missing.
    // Reading the font file back below confirms that the seven that fit are there.
    EXPECT_EQ(cut.status, 3);
    EXPECT_EQ(cut.err,
              "stored 7 of 14 outlines (a rebuild keeps at most 7 outlines "
              "of at most 80 points "
              "each)\n");
    EXPECT_NE(cut.out.find("lib_count: 7"), std::string::npos);
    // What fits is still saved.
    std::vector<uint8_t> bytes = read_bytes(font);
    font_character ch;
    font_file_error error;
    ASSERT_TRUE(read_font_character(bytes.data(), bytes.size(), char_index_of(8802), ch, error));
    EXPECT_EQ(ch.contours.size(), 7u);

    ToolResult whole = run_tool_env(dir, {"convert", "--matrix", path("uni4E00.dm"), "--face", "1",
                                          "--code", "8803", "--font-dir", dir});
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");

    // A batch says it of each glyph it cut and ends with the same status.
    const std::string list = "8804 " + busy + "\n8805 " + path("uni4E00.dm") + "\n";
    write_bytes(path("list.txt"), std::vector<uint8_t>(list.begin(), list.end()));
    ToolResult batch = run_tool_env(
        dir, {"convert", "--batch", path("list.txt"), "--face", "1", "--font-dir", dir});
    EXPECT_EQ(batch.status, 3);
    EXPECT_EQ(batch.err,
              "stored 7 of 14 outlines (a rebuild keeps at most 7 outlines "
              "of at most 80 points "
              "each)\n");
}

TEST_F(FontTool, VectorizeWritesEveryOutline) {
    const std::string busy = std::string(GLYPHED_SOURCE_DIR) + "/examples/busy.dm";
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        std::vector<std::string> args = {"vectorize", busy, "-o", path("b.svg")};
        if (fit) args.push_back("--fit");
        ASSERT_EQ(run_tool_env(dir, args).status, 0);
        // Element 3 is the path after -o. Standard output has no extension to tell the format by,
        // so --format has to be given with it.
        args[3] = "-";
        args.insert(args.end(), {"--format", "svg"});
        ToolResult piped = run_tool_env(dir, args);
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, slurp(path("b.svg")));
        // All 14 outlines, past the library's 7.
        EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), 'M'), 14);
    }
    // The outlines are those trace prints, points and kinds, placed.
    for (bool fit : {false, true}) {
        std::vector<std::string> args = {"trace", busy};
        // Goes in right after the command name, in front of the bitmap.
        if (fit) args.insert(args.begin() + 1, "--fit");
        ToolResult traced = run_tool_env(dir, args);
        ASSERT_EQ(traced.status, 0) << traced.err;
        glyph_contours outlines;
        std::istringstream lines(traced.out);
        for (std::string line; std::getline(lines, line);) {
            // Other lines of the trace output are skipped. An outline's line has its points after
            // the colon, separated by spaces, each as kind,x,y.
            if (line.rfind("outline ", 0) != 0) continue;
            std::istringstream points(line.substr(line.find(':') + 1));
            outlines.emplace_back();
            for (std::string p; points >> p;) {
                int k, x, y;
                ASSERT_EQ(std::sscanf(p.c_str(), "%d,%d,%d", &k, &x, &y), 3) << p;
                // Coordinates run from 0 to 255 on the 256-cell grid, so they fit a byte.
                outlines.back().push_back(control_point{uint8_t(k), uint8_t(x), uint8_t(y)});
            }
        }
        ASSERT_EQ(outlines.size(), 14u);
        // The name busy.dm carries no code point, so it is given as an option, and the glyph name
        // uniE100 follows from it.
        args = {"vectorize", busy, "-o", "-", "--format", "glif", "--unicode", "E100"};
        if (fit) args.push_back("--fit");
        ToolResult v = run_tool_env(dir, args);
        ASSERT_EQ(v.status, 0) << v.err;
        EXPECT_EQ(v.out, glif_placed_document(place_glyph(outlines, outline_place::ink_edge),
                                              "uniE100", 0xE100, 224, glif_numbers::binary_256));
    }

    ToolResult named =
        run_tool_env(dir, {"vectorize", path("u20001.dm"), "-o", path("r.glif"), "--fit"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(slurp(path("r.glif")), expected_glif(RING, "u20001", 0x20001, true));
    // The bitmap is one that other tests read without trouble, so it is the .png of the output
    // that has to be refused.
    ToolResult bad = run_tool_env(dir, {"vectorize", path("uni4E00.dm"), "-o", path("r.png")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(fs::exists(path("r.png")));
}

TEST_F(FontTool, ExportAllKeepsTheOtherGlyphsOfAGlyphsFolder) {
    const std::string glyphs = path("glyphs");
    fs::create_directory(glyphs);
    // Both entries matter: A is a glyph the font file doesn't have, and uniE234 is the glyph of
    // code 8801, listed under a file name the tool wouldn't choose itself.
    std::vector<std::pair<std::string, std::string>> old = {{"A", "A_.glif"},
                                                            {"uniE234", "e234-old.glif"}};
    std::string text = contents_plist(old);
    write_bytes(glyphs + "/contents.plist", std::vector<uint8_t>(text.begin(), text.end()));
    // A single letter in the place of a glyph document, so that a rewrite of the file would show.
    write_bytes(glyphs + "/A_.glif", {'a'});
    ToolResult r = run_tool_env(dir, {"export", font, "--all", "--glif-dir", glyphs});
    ASSERT_EQ(r.status, 0) << r.err;
    // A is kept, 8801's glyph goes into the file the list gives it, 9184's is added.
    EXPECT_EQ(slurp(glyphs + "/contents.plist"),
              contents_plist(
                  {{"A", "A_.glif"}, {"uniE234", "e234-old.glif"}, {"uniE3A1", "uniE_3A_1.glif"}}));
    EXPECT_EQ(slurp(glyphs + "/A_.glif"), "a");
    EXPECT_TRUE(fs::exists(glyphs + "/e234-old.glif"));
    EXPECT_FALSE(fs::exists(glyphs + "/uniE_234.glif"));

    // A list that is no property list stops the export before any write.
    write_bytes(glyphs + "/contents.plist", {'<', 'x'});
    // Removed so that its return would show that a glyph was written before the list was read.
    fs::remove(glyphs + "/uniE_3A_1.glif");
    ToolResult bad = run_tool_env(dir, {"export", font, "--all", "--glif-dir", glyphs});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("contents.plist"), std::string::npos);
    EXPECT_FALSE(fs::exists(glyphs + "/uniE_3A_1.glif"));
}

TEST_F(FontTool, OddFilesOfAnExistingUfoAreRefusedUnread) {
    const std::string ufo = path("odd.ufo");
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", ufo}).status, 0);
    enum Kind { DevZero, Fifo, Huge };
    // The run adds another glyph, u20001, so the files swapped here are ones the update meets in
    // the existing UFO and not its sources.
    const struct {
        const char* file;
        Kind kind;
        const char* reason;
    } cases[] = {
        {"glyphs/uni4E_00.glif", DevZero, "not a regular file"},
        {"glyphs/contents.plist", DevZero, "not a regular file"},
        {"fontinfo.plist", Fifo, "not a regular file"},
        {"glyphs/uni4E_00.glif", Fifo, "not a regular file"},
        {"glyphs/uni4E_00.glif", Huge, "longer than the"},
        {"lib.plist", Huge, "longer than the"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.kind));
        // The real file is set aside and put back at the end of the round, so every case starts
        // from a UFO with one odd file and no damage from the case before.
        const std::string file = ufo + "/" + c.file, kept = path("kept");
        fs::rename(file, kept);
        if (c.kind == DevZero) {
            // Reading /dev/zero never comes to an end, and opening a FIFO that has no writer
            // blocks; that is why these runs are bounded.
            fs::create_symlink("/dev/zero", file);
        } else if (c.kind == Fifo) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else {
            fs::copy_file(kept, file);
            // One byte over the limit, the smallest size that has to be refused. The file keeps
            // its valid beginning and is filled up with zeros.
            fs::resize_file(file, UFO_FILE_MAX_SIZE + 1);  // sparse: costs no disk
        }
        ToolResult r = run_tool_env(dir, {"font", path("u20001.dm"), "-o", ufo}, nullptr, true);
        EXPECT_EQ(r.status, 1) << r.err;
        // The message has to start with the tool, the command and the full path of the odd file;
        // the reason is looked for separately.
        EXPECT_EQ(r.err.rfind("glyphed-tool: font: " + file + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        fs::remove(file);
        fs::rename(kept, file);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
    }
}

TEST_F(FontTool, UpdateKeepsOwnersModesAndLinks) {
    // Changing a file's owner takes root's rights, so owners are set and compared only when the
    // test runs as root; modes are compared in either case.
    const bool root = geteuid() == 0;
    // The UFO reached through a link, its glyphs folder a link to elsewhere.
    fs::create_directories(path("real"));
    fs::create_directories(path("shared"));
    const std::string real = path("real/a.ufo");
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", real}).status, 0);
    fs::rename(real + "/glyphs", path("shared/glyphs"));
    // The target is relative to the folder that holds the link: from real/a.ufo two steps up lead
    // to the scratch folder, and from there to shared/glyphs.
    fs::create_directory_symlink("../../shared/glyphs", real + "/glyphs");
    fs::create_directory_symlink("real/a.ufo", path("link.ufo"));
    // Modes that differ from each other and from the usual 0755 and 0644, so that a file replaced
    // with default rights is noticed.
    ASSERT_EQ(chmod(real.c_str(), 0750), 0);
    ASSERT_EQ(chmod(path("shared/glyphs").c_str(), 0750), 0);
    ASSERT_EQ(chmod((real + "/fontinfo.plist").c_str(), 0640), 0);
    ASSERT_EQ(chmod((real + "/lib.plist").c_str(), 0600), 0);
    if (root) {
        for (const std::string& p : {real, real + "/fontinfo.plist", real + "/lib.plist",
                                     path("shared/glyphs"), path("shared/glyphs/contents.plist")})
            ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0) << p;
    }
    // What updates killed before left beside the folders.
    fs::create_directories(path("real/.a.ufo.new-AbC123/glyphs"));
    // The glyphs folder lies elsewhere, so its updates leave their temporary folders beside
    // shared/glyphs and not beside the UFO; the next update has to clear both places.
    fs::create_directories(path("shared/.glyphs.new-XyZ789"));

    ToolResult r = run_tool_env(dir, {"font", path("u20001.dm"), "-o", path("link.ufo")});
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_TRUE(fs::is_symlink(path("link.ufo")));
    EXPECT_TRUE(fs::is_symlink(real + "/glyphs"));
    // The text of the link is compared, so replacing it by an absolute path to the same folder
    // would fail too.
    EXPECT_EQ(fs::read_symlink(real + "/glyphs"), "../../shared/glyphs");
    EXPECT_EQ(slurp(path("shared/glyphs/u20001.glif")),
              in_ufo(expected_glif(RING, "u20001", 0x20001)));
    EXPECT_NE(slurp(path("shared/glyphs/contents.plist")).find("u20001"), std::string::npos);
    // The new glyph file takes the folder's mode without the execute bits: 0750 & 0666 is 0640. As
    // root, its owner is expected to be the folder's as well, although the file wasn't there for
    // the chown.
    const struct {
        std::string path;
        unsigned mode;
    } kept[] = {
        {real, 0750},
        {real + "/fontinfo.plist", 0640},  // rewritten
        {real + "/lib.plist", 0600},       // rewritten
        {path("shared/glyphs"), 0750},
        {path("shared/glyphs/contents.plist"), 0644},
        {path("shared/glyphs/u20001.glif"), 0640},  // new: the folder's bits
    };
    for (const auto& k : kept) {
        struct stat st;
        ASSERT_EQ(lstat(k.path.c_str(), &st), 0) << k.path;
        // The mask drops the file type, which st_mode holds beside the permission bits.
        EXPECT_EQ(st.st_mode & 07777, k.mode) << k.path;
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u) << k.path;
        }
    }
    EXPECT_FALSE(fs::exists(path("real/.a.ufo.new-AbC123")));
    EXPECT_FALSE(fs::exists(path("shared/.glyphs.new-XyZ789")));
    for (const std::string& d : {path("real"), path("shared"), dir})
        for (const auto& e : fs::directory_iterator(d))
            EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

TEST_F(FontTool, UpdateCutShortLeavesTheUfoAsItWas) {
    const std::string ufo = path("a.ufo");
    ASSERT_EQ(run_tool_env(dir, {"font", path("uni4E00.dm"), "-o", ufo}).status, 0);
    const auto before = snapshot(ufo);
    // A disk that fills up in the middle of the glyph files.
    std::vector<ufo_glyph> glyphs;
    for (int i = 0; i < 40; ++i)
        glyphs.push_back(ufo_glyph{std::string("g") + std::to_string(i), 0x4E10 + uint32_t(i),
                                   std::string(4096, ' '), "test"});
    // The limit is set in a child process, so the test process can go on writing files of any
    // size. Status 2 means the limit could not be set, which keeps that apart from the 1 of a
    // refused update.
    int status = run_in_child([&] {
        if (!limit_file_size(64 * 1024)) return 2;
        std::string error;
        // The limit is per file: one glif too large for it fails the update.
        glyphs[20].glif = std::string(128 * 1024, ' ');
        return write_ufo(ufo, glyphs, ufo_settings{}, error) ? 0 : 1;
    });
    EXPECT_EQ(status, 1);
    // Names and contents must all be the same, so none of the glyphs that came before the failing
    // one may have reached the UFO.
    EXPECT_EQ(snapshot(ufo), before);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

TEST_F(FontTool, PicturesGoTheWayOfTheirResampledGrid) {
    // A picture read with the editor's resampling gives what its resampled
    // dot-matrix file gives.
    const std::string scan = std::string(GLYPHED_SOURCE_DIR) + "/examples/scan.bmp";
    // The copy carries its code point in its name, as the tool expects of a bitmap or picture
    // without a map.
    fs::copy_file(scan, path("u4E2D.bmp"));
    // Four x,y pairs, the corners of the glyph's area in the picture. The same string goes to
    // resample and to the direct runs, as a difference there would change the grid.
    const std::string corners = "60,50,72,562,584,574,572,62";
    ASSERT_EQ(
        run_tool_env(dir, {"resample", scan, "--corners", corners, "-o", path("u4E2D.dm")}).status,
        0);
    ToolResult from_picture =
        run_tool_env(dir, {"vectorize", path("u4E2D.bmp"), "--legacy-resample", "--corners",
                           corners, "--fit", "-o", "-", "--format", "glif"});
    ToolResult from_grid =
        run_tool_env(dir, {"vectorize", path("u4E2D.dm"), "--fit", "-o", "-", "--format", "glif"});
    ASSERT_EQ(from_picture.status, 0) << from_picture.err;
    ASSERT_EQ(from_grid.status, 0) << from_grid.err;
    EXPECT_EQ(from_picture.out, from_grid.out);
    EXPECT_NE(from_picture.out.find("<unicode hex=\"4E2D\"/>"), std::string::npos);

    // The same comparison through the font command, this time without --fit. Both D and E are
    // capitals, so uni4E2D is stored as uni4E_2D_.glif.
    ASSERT_EQ(run_tool_env(dir, {"font", path("u4E2D.bmp"), "--legacy-resample", "--corners",
                                 corners, "-o", path("p.ufo")})
                  .status,
              0);
    ASSERT_EQ(run_tool_env(dir, {"font", path("u4E2D.dm"), "-o", path("g.ufo")}).status, 0);
    EXPECT_EQ(slurp(path("p.ufo/glyphs/uni4E_2D_.glif")),
              slurp(path("g.ufo/glyphs/uni4E_2D_.glif")));

    // A picture the reader refuses is one line naming it.
    write_bytes(path("u4E2E.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    ToolResult bad = run_tool_env(dir, {"font", path("u4E2E.png"), "-o", path("bad.ufo")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find(path("u4E2E.png")), std::string::npos);
    EXPECT_FALSE(fs::exists(path("bad.ufo")));
}

TEST_F(FontTool, FoldersSwapWithAndWithoutTheExchange) {
    // true asks for the exchange of both folders in one step, false for the way without it; the
    // result must be the same.
    for (bool exchange : {true, false}) {
        SCOPED_TRACE(exchange);
        fs::create_directories(path("old.ufo/glyphs"));
        fs::create_directories(path("new/glyphs"));
        write_bytes(path("old.ufo/glyphs/a.glif"), {'o'});
        write_bytes(path("new/glyphs/a.glif"), {'n'});
        std::string error;
        ASSERT_TRUE(swap_folders(path("new"), path("old.ufo"), exchange, error)) << error;
        // The two files have different letters, so the checks show that the folders really changed
        // places and that the old one was kept under the new one's path.
        EXPECT_EQ(slurp(path("old.ufo/glyphs/a.glif")), "n");
        EXPECT_EQ(slurp(path("new/glyphs/a.glif")), "o");
        EXPECT_FALSE(fs::exists(path("new.old")));
        // A folder that is not there to be replaced: nothing moves.
        fs::remove_all(path("old.ufo"));
        // After the first swap, new holds the old content. The refused swap must leave it there,
        // still reading "o", and must not create the missing target.
        EXPECT_FALSE(swap_folders(path("new"), path("old.ufo"), exchange, error));
        EXPECT_EQ(slurp(path("new/glyphs/a.glif")), "o");
        EXPECT_FALSE(fs::exists(path("old.ufo")));
        // old.ufo is already gone, so this clears the ground for the second round.
        fs::remove_all(path("new"));
    }
}

}  // namespace
