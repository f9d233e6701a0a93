/*
 * Reads an XML property list into a tree of plist_value nodes and writes such a tree back as text.
 * Parsing is driven by events: expat calls on_start, on_text and on_end, which share one
 * parse_state with a stack of the containers still open, and a finished value moves into the
 * container on top. The first fault is kept there and stops the parser, and parse_plist hands it
 * out as the reason. Writing is a recursion in put, one tab deeper for each level.
 */
#include "fontfile/plist.h"

#include <cstring>
#include <expat.h>
#include <memory>

#include "fontfile/export_glif.h"

plist_value plist_value::string_value(std::string s) {
    plist_value v;
    v.type = kind::string;
    v.text = std::move(s);
    return v;
}

plist_value plist_value::array_value() {
    plist_value v;
    v.type = kind::array;
    return v;
}

plist_value plist_value::dict_value() {
    plist_value v;
    v.type = kind::dict;
    return v;
}

plist_value plist_value::integer_value(long long n) {
    plist_value v;
    v.type = kind::integer;
    v.text = std::to_string(n);
    return v;
}

// A linear search in file order. The parser appends entries without looking for an equal key, so
// of two the first is found. The pointer goes into entries and holds only until that vector next
// changes.
const plist_value* plist_value::find(const std::string& key) const {
    if (type != kind::dict) return nullptr;
    for (const auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// The cast is allowed because this overload runs on a non-const object, so the entry found is not
// const either.
plist_value* plist_value::find(const std::string& key) {
    return const_cast<plist_value*>(static_cast<const plist_value*>(this)->find(key));
}

// Meant for a dict: the type is not changed here, and put writes the entries of dicts alone.
void plist_value::set(const std::string& key, plist_value value) {
    if (plist_value* v = find(key)) {
        *v = std::move(value);
        return;
    }
    entries.push_back(plist_entry{key, std::move(value)});
}

namespace {

// The parse as a stack of open containers; a text element collects its
// characters until it closes.
struct parse_state {
    XML_Parser parser = nullptr;
    std::string error;
    // seen_root is set by the opening <plist>, done by its closing tag once exactly one value is
    // held.
    bool seen_root = false, done = false;
    std::vector<plist_value> stack;         // open arrays and dicts, and the root holder
    // Kept in step with stack and has_key: the three are pushed and popped together, with an idle
    // slot for arrays and the root holder, so back() of each speaks of the same innermost
    // container.
    std::vector<std::string> pending_keys;  // per open dict: the key awaiting a value
    std::vector<bool> has_key;
    std::string text;
    // Points at a string literal, not at the name expat passes in, which need not outlive the
    // callback.
    const char* text_element = nullptr;  // the open text element, if any
    int depth = 0;

    // The first fault wins, as later ones may only follow from it. The stop cannot be resumed and
    // makes XML_Parse return an error; parse_plist then keeps this text rather than expat's own.
    void fail(const std::string& why) {
        if (error.empty())
            error = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + why;
        XML_StopParser(parser, XML_FALSE);
    }

    // A finished value goes into the open container.
    void add(plist_value v) {
        plist_value& top = stack.back();
        if (top.type == plist_value::kind::array) {
            top.items.push_back(std::move(v));
        } else if (top.type == plist_value::kind::dict) {
            if (!has_key.back()) return fail("a dict value without its key");
            top.entries.push_back(plist_entry{pending_keys.back(), std::move(v)});
            // The key is used up, so the next value needs one of its own.
            has_key.back() = false;
        } else {
            // The root holder takes one value.
            if (!top.items.empty()) return fail("more than one value in <plist>");
            top.items.push_back(std::move(v));
        }
    }
};

const char* const TEXT_ELEMENTS[] = {"key", "string", "integer", "real", "date", "data"};

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char**) {
    auto* s = static_cast<parse_state*>(user);
    // Expat may still report the end of the element a fault stopped at.
    if (!s->error.empty()) return;
    ++s->depth;
    if (s->text_element) return s->fail(std::string("<") + name + "> inside a text element");
    if (!s->seen_root) {
        if (std::strcmp(name, "plist") != 0) return s->fail("the root element is not <plist>");
        s->seen_root = true;
        s->stack.push_back(plist_value::array_value());
        // Being neither array nor dict, the holder takes the last branch of add, and a value
        // directly under <plist> needs no key.
        s->stack.back().type = plist_value::kind::string;  // the root holder
        s->pending_keys.emplace_back();
        s->has_key.push_back(false);
        return;
    }
    if (s->stack.empty()) return s->fail("content after </plist>");
    if (!std::strcmp(name, "dict") || !std::strcmp(name, "array")) {
        // add would catch this too, but only when the container closes; here the reported line is
        // where it opens.
        if (s->stack.back().type == plist_value::kind::dict && !s->has_key.back())
            return s->fail("a dict value without its key");
        s->stack.push_back(!std::strcmp(name, "dict") ? plist_value::dict_value()
                                                      : plist_value::array_value());
        s->pending_keys.emplace_back();
        s->has_key.push_back(false);
        return;
    }
    if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
        plist_value v;
        v.type = plist_value::kind::boolean;
        v.flag = name[0] == 't';
        // Treated as a text element although the value is added at once: nested elements are then
        // refused, and on_end sees whatever text stood inside, even a blank.
        s->text_element = name[0] == 't' ? "true" : "false";
        s->text.clear();
        s->add(std::move(v));
        return;
    }
    for (const char* t : TEXT_ELEMENTS)
        if (!std::strcmp(name, t)) {
            if (!std::strcmp(t, "key") && s->stack.back().type != plist_value::kind::dict)
                return s->fail("<key> outside a dict");
            if (std::strcmp(t, "key") && s->stack.back().type == plist_value::kind::dict &&
                !s->has_key.back())
                return s->fail("a dict value without its key");
            s->text_element = t;
            s->text.clear();
            return;
        }
    s->fail(std::string("unknown element <") + name + ">");
}

void XMLCALL on_end(void* user, const XML_Char* name) {
    auto* s = static_cast<parse_state*>(user);
    if (!s->error.empty()) return;
    --s->depth;
    if (s->text_element) {
        const char* t = s->text_element;
        s->text_element = nullptr;
        if (!std::strcmp(t, "true") || !std::strcmp(t, "false")) {
            if (!s->text.empty()) s->fail(std::string("text inside <") + t + ">");
            return;
        }
        if (!std::strcmp(t, "key")) {
            if (s->has_key.back()) return s->fail("two keys in a row");
            // Held back until the value is finished; a nested container has its own slot above
            // this one in the meantime.
            s->pending_keys.back() = s->text;
            s->has_key.back() = true;
            return;
        }
        plist_value v;
        v.type = !std::strcmp(t, "string")    ? plist_value::kind::string
                 : !std::strcmp(t, "integer") ? plist_value::kind::integer
                 : !std::strcmp(t, "real")    ? plist_value::kind::real
                 : !std::strcmp(t, "date")    ? plist_value::kind::date
                                              : plist_value::kind::data;
        v.text = s->text;
        if (v.type == plist_value::kind::integer || v.type == plist_value::kind::real) {
            char* end = nullptr;
            // The conversion only tests that the whole text is used; its result is dropped and the
            // text kept, so a real 1.50 is written back as 1.50. For "12a" end stops at the a and
            // the value is refused. Empty text needs its own test, since end would then point at
            // the terminator and pass.
            if (v.text.empty() || (v.type == plist_value::kind::integer
                                       ? (std::strtoll(v.text.c_str(), &end, 10), *end != 0)
                                       : (std::strtod(v.text.c_str(), &end), *end != 0)))
                return s->fail(std::string(t) + " '" + v.text + "' is not a number");
        }
        s->add(std::move(v));
        return;
    }
    if (!std::strcmp(name, "dict") || !std::strcmp(name, "array")) {
        if (s->has_key.back()) return s->fail("a key without its value");
        // Taken off all three stacks before add, so that add finds the parent on top.
        plist_value v = std::move(s->stack.back());
        s->stack.pop_back();
        s->pending_keys.pop_back();
        s->has_key.pop_back();
        s->add(std::move(v));
        return;
    }
    if (!std::strcmp(name, "plist")) {
        // An empty <plist> leaves no item in the holder and is refused here.
        if (s->stack.size() != 1 || s->stack.back().items.size() != 1)
            return s->fail("<plist> does not hold one value");
        s->done = true;
    }
}

void XMLCALL on_text(void* user, const XML_Char* data, int len) {
    auto* s = static_cast<parse_state*>(user);
    if (!s->error.empty()) return;
    if (s->text_element) {
        // Appended, because expat may deliver one run of text in several calls.
        s->text.append(data, size_t(len));
        return;
    }
    for (int i = 0; i < len; ++i)
        if (!std::strchr(" \t\r\n", data[i])) return s->fail("text outside a text element");
}

// Numbers go out unescaped: on_end lets through only text that reads as a number, and
// integer_value makes its own digits.
void put(std::string& out, const plist_value& v, int depth) {
    std::string tabs(size_t(depth), '\t');
    switch (v.type) {
        case plist_value::kind::string:
            out += tabs + "<string>" + xml_escape(v.text) + "</string>\n";
            break;
        case plist_value::kind::integer:
            out += tabs + "<integer>" + v.text + "</integer>\n";
            break;
        case plist_value::kind::real:
            out += tabs + "<real>" + v.text + "</real>\n";
            break;
        case plist_value::kind::boolean:
            out += tabs + (v.flag ? "<true/>\n" : "<false/>\n");
            break;
        case plist_value::kind::date:
            out += tabs + "<date>" + xml_escape(v.text) + "</date>\n";
            break;
        case plist_value::kind::data:
            out += tabs + "<data>" + xml_escape(v.text) + "</data>\n";
            break;
        case plist_value::kind::array:
            if (v.items.empty()) {
                out += tabs + "<array/>\n";
                break;
            }
            out += tabs + "<array>\n";
            for (const plist_value& item : v.items) put(out, item, depth + 1);
            out += tabs + "</array>\n";
            break;
        case plist_value::kind::dict:
            if (v.entries.empty()) {
                out += tabs + "<dict/>\n";
                break;
            }
            out += tabs + "<dict>\n";
            for (const auto& e : v.entries) {
                out += tabs + "\t<key>" + xml_escape(e.first) + "</key>\n";
                put(out, e.second, depth + 1);
            }
            out += tabs + "</dict>\n";
            break;
    }
}

}  // namespace

bool parse_plist(const std::string& text, plist_value& out, std::string& reason) {
    parse_state s;
    // Frees the parser on each return path.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) {
        reason = "out of memory";
        return false;
    }
    s.parser = parser.get();
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, on_start, on_end);
    XML_SetCharacterDataHandler(s.parser, on_text);
    if (XML_Parse(s.parser, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_ERROR &&
        s.error.empty())
        s.error = "line " + std::to_string(XML_GetCurrentLineNumber(s.parser)) + ": " +
                  XML_ErrorString(XML_GetErrorCode(s.parser));
    if (s.error.empty() && !s.done) s.error = "no <plist> element";
    if (!s.error.empty()) {
        reason = s.error;
        return false;
    }
    // Once done is set the holder is still on the stack with its single item. out is assigned only
    // here, so a failed parse leaves it as it was.
    out = std::move(s.stack.back().items[0]);
    return true;
}

std::string write_plist(const plist_value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    put(out, root, 0);
    return out + "</plist>\n";
}
