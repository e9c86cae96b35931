// Tests of the shared text type: sharing and copy on write, indexing,
// editing, splitting, template filling, formatting, line I/O and the
// comparison codes.
#include "text/string.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "text/exceptions.h"

namespace {

// Checks the string type through its public methods; no state passes from one test to another.
// Results mostly go through text(), so the expectations compare standard strings and do not lean
// on the operator== under test. Since text() ends at the first zero byte, many tests check
// length() as well, which would expose a stale stored length. The two subclasses differ from
// string in compare_kind() alone, and the last comparison tests mix them with plain strings to pin
// down whose rule applies. Line reading and writing run on POSIX memory streams.
class nocase_text : public string {
public:
    using string::string;
    int compare_kind() const override { return 1; }
};

class domain_text : public string {
public:
    using string::string;
    int compare_kind() const override { return 2; }
};

// Returns an owned copy, so the result outlives a temporary argument such as ab + "cd" and is not
// touched by later changes to s.
std::string text(const string& s) { return s.c_str(); }

std::string decimal(long n) { return std::to_string(n); }

TEST(String, NullPointersGiveTheEmptyString) {
    // The casts pick the constructor: a bare nullptr would fit both pointer types equally well and
    // not compile.
    string from_null(static_cast<const char*>(nullptr));
    string from_unsigned_null(static_cast<const unsigned char*>(nullptr));
    string assigned("abc");
    assigned = static_cast<const char*>(nullptr);
    for (const string* s : {&from_null, &from_unsigned_null, &assigned}) {
        EXPECT_EQ(s->length(), 0);
        EXPECT_TRUE(s->empty());
        // ASSERT leaves the test here, because the next check would build a std::string from the
        // null pointer.
        ASSERT_NE(s->c_str(), nullptr);
        EXPECT_EQ(text(*s), "");
    }
}

TEST(String, CopiesShareUntilOneChanges) {
    string a("abcdef");
    string b = a;
    string c;
    c = a;
    EXPECT_TRUE(a.same_rep(b));
    EXPECT_TRUE(a.same_rep(c));
    // This compares addresses and not characters, so it shows that both strings use one buffer.
    EXPECT_EQ(b.c_str(), a.c_str());

    // Two ways of changing a text, cutting and writing through the index, must both detach from
    // the shared buffer first; otherwise a would change too.
    b.strip(1, 2);
    c[0] = 'X';
    EXPECT_EQ(text(a), "abcdef");
    EXPECT_EQ(text(b), "adef");
    EXPECT_EQ(text(c), "Xbcdef");
    EXPECT_FALSE(a.same_rep(b));
    EXPECT_FALSE(a.same_rep(c));
}

TEST(String, AssignmentFromItselfKeepsTheValue) {
    string a("abcdef");
    string& same = a;
    a = same;
    EXPECT_EQ(text(a), "abcdef");
    // The source lies inside the buffer that a is about to give up, so the assignment must copy
    // the characters before releasing it. Skipping two leaves "cdef".
    a = a.c_str() + 2;
    EXPECT_EQ(text(a), "cdef");
    EXPECT_EQ(a.length(), 4);
}

TEST(String, IndexRunsFromZeroToTheLength) {
    string s("abc");
    // The const reference selects the reading index, which accepts the position of the terminating
    // zero; the writable index on s stops one earlier.
    const string& cs = s;
    EXPECT_EQ(cs[0], 'a');
    EXPECT_EQ(cs[3], '\0');
    EXPECT_THROW(s[3] = 'x', Ex_Arg) << "the terminating zero is not writable";
    EXPECT_EQ(cs[3], '\0');
    for (int bad : {-1, 4}) {
        try {
            (void)cs[bad];
            ADD_FAILURE() << "const index " << bad;
        } catch (const Ex_Arg& e) {
            EXPECT_EQ(text(e.where), "string::operator[]");
            EXPECT_EQ(text(e.what), "index out of range");
            EXPECT_EQ(text(e.extra), "");
        }
        EXPECT_THROW(s[bad], Ex_Arg) << "index " << bad;
    }
}

TEST(String, RecountAfterShorteningThroughTheIndex) {
    string s("abcdef");
    // A zero written through the index does not update the stored length, which stays 6 until
    // recount() finds the zero at position 2. Code that shortens a text this way must call
    // recount() afterwards.
    s[2] = '\0';
    EXPECT_EQ(s.length(), 6);
    s.recount();
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(text(s), "ab");
}

TEST(String, Concatenation) {
    string ab("ab");
    EXPECT_EQ(text(ab + string("cd")), "abcd");
    EXPECT_EQ(text(ab + "cd"), "abcd");
    EXPECT_EQ(text("cd" + ab), "cdab");
    EXPECT_EQ(text(ab + static_cast<const char*>(nullptr)), "ab");
    EXPECT_EQ(text(static_cast<const char*>(nullptr) + ab), "ab");
    EXPECT_EQ((ab + "cd").length(), 4);

    string shared = ab;
    // Source and target are the same object, and its buffer is also shared with another string.
    // The append must read the old "ab" before replacing it and leave the sharer as it was.
    ab += ab;
    EXPECT_EQ(text(ab), "abab");
    EXPECT_EQ(ab.length(), 4);
    EXPECT_EQ(text(shared), "ab");
}

TEST(String, Substr) {
    struct Case {
        int start, count;
        const char* want;
    };
    // With a length of 6, a count of 0 means up to the end, and a count that runs past the end is
    // cut: {4, 10} gives "ef". A negative start or count, or a start at or beyond the end, gives
    // the empty string.
    const Case cases[] = {
        {2, 0, "cdef"}, {4, 10, "ef"}, {0, 3, "abc"}, {1, 5, "bcdef"},
        {6, 0, ""},     {7, 1, ""},    {-1, 2, ""},   {1, -1, ""},
    };
    const string s("abcdef");
    for (const Case& c : cases) {
        string got = s.substr(c.start, c.count);
        EXPECT_EQ(text(got), c.want) << c.start << "," << c.count;
        EXPECT_EQ(got.length(), static_cast<int>(std::string(c.want).size()));
    }
    EXPECT_EQ(text(s), "abcdef");
}

TEST(String, Strip) {
    struct Case {
        int start, count;
        const char* want;
    };
    // As in substr, a count of 0 reaches to the end, so {2, 0} leaves "ab". Bad arguments differ:
    // here a negative value or a start beyond the end leaves the text whole.
    const Case cases[] = {
        {2, 0, "ab"},    {1, 2, "adef"}, {9, 1, "abcdef"}, {-1, 2, "abcdef"}, {1, -1, "abcdef"},
        {4, 10, "abcd"}, {4, 2, "abcd"}, {0, 6, ""},       {6, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        string s("abcdef");
        s.strip(c.start, c.count);
        EXPECT_EQ(text(s), c.want) << c.start << "," << c.count;
        EXPECT_EQ(s.length(), static_cast<int>(std::string(c.want).size()));
    }
}

TEST(String, StripLeading) {
    struct Case {
        int n;
        const char* want;
    };
    // Zero and negative counts change nothing, and a count beyond the length empties the string
    // instead of failing.
    const Case cases[] = {{0, "abc"}, {-2, "abc"}, {2, "c"}, {3, ""}, {10, ""}};
    for (const Case& c : cases) {
        string s("abc");
        s.strip_leading(c.n);
        EXPECT_EQ(text(s), c.want) << c.n;
        EXPECT_EQ(s.length(), static_cast<int>(std::string(c.want).size()));
    }
}

TEST(String, WhiteSpaceStripping) {
    struct Case {
        const char* in;
        const char* leading_ws;
        const char* ws;
        const char* crlf;
    };
    // The rows show how the three differ. Leading stripping takes blanks and tabs but stops at a
    // line feed, strip_ws also drops line ends, VT and FF behind, and strip_crlf cuts at the first
    // CR or LF wherever it stands, so "ab\r\ncd" becomes "ab" and "\n ab" becomes empty.
    const Case cases[] = {
        {" \t ab c \r\n", "ab c \r\n", "ab c", " \t ab c "},
        {"ab\r\ncd", "ab\r\ncd", "ab\r\ncd", "ab"},
        {"\n ab", "\n ab", "\n ab", ""},
        {"ab\v\f", "ab\v\f", "ab", "ab\v\f"},
        {"  \t ", "", "", "  \t "},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        string leading(c.in), ws(c.in), crlf(c.in);
        leading.strip_leading_ws();
        ws.strip_ws();
        crlf.strip_crlf();
        EXPECT_EQ(text(leading), c.leading_ws) << '"' << c.in << '"';
        EXPECT_EQ(text(ws), c.ws) << '"' << c.in << '"';
        EXPECT_EQ(text(crlf), c.crlf) << '"' << c.in << '"';
        EXPECT_EQ(ws.length(), static_cast<int>(std::string(c.ws).size()));
        EXPECT_EQ(crlf.length(), static_cast<int>(std::string(c.crlf).size()));
    }
}

TEST(String, RecodeUpper128ChangesOnlyHighBytes) {
    char table[128];
    // The table is indexed by the byte less 128: 0x80 takes entry 0, 'A', 0x81 takes 'B', and 0xFF
    // takes entry 127, where 127 % 26 is 23, 'X'.
    for (int i = 0; i < 128; ++i) table[i] = static_cast<char>('A' + i % 26);
    string s("a\x80z\x81\xff");
    // Shares the buffer, so recoding in place without detaching first would show up in this copy.
    string before = s;
    s.recode_upper_128(table);
    EXPECT_EQ(text(s), "aAzBX");
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(text(before), "a\x80z\x81\xff");
}

// One line to split, the two parts expected, and the return value: 1 when a separator was found, 0
// when the whole line became the first part.
struct ParseCase {
    const char* in;
    const char* first;
    const char* rest;
    int result;
};

TEST(String, ParseSplitsAtTheFirstBlankOrTab) {
    const ParseCase cases[] = {
        {"ZONE  2:5020/1 ", "ZONE", "2:5020/1", 1},
        {"ZONE", "ZONE", "", 0},
        {"\tX", "", "X", 1},
        {"a\tb c\r\n", "a", "b c", 1},
        {"", "", "", 0},
    };
    for (const ParseCase& c : cases) {
        // Both outputs start with old text, to show that parse() also clears the remainder when
        // nothing is left for it.
        string first("old"), rest("old");
        EXPECT_EQ(string(c.in).parse(first, rest), c.result) << c.in;
        EXPECT_EQ(text(first), c.first) << c.in;
        EXPECT_EQ(text(rest), c.rest) << c.in;
        EXPECT_EQ(rest.length(), static_cast<int>(std::string(c.rest).size()));
    }
}

TEST(String, ParseSplitsAtASeparator) {
    // The separator itself is dropped and the remainder is stripped, but the first part keeps its
    // blanks: " a . b" splits into " a " and "b". Later separators stay, as in "b.".
    const ParseCase cases[] = {
        {".org", "", "org", 1},
        {"a.b. ", "a", "b.", 1},
        {" a . b", " a ", "b", 1},
        {"abc", "abc", "", 0},
    };
    for (const ParseCase& c : cases) {
        string first("old"), rest("old");
        EXPECT_EQ(string(c.in).parse(first, '.', rest), c.result) << c.in;
        EXPECT_EQ(text(first), c.first) << c.in;
        EXPECT_EQ(text(rest), c.rest) << c.in;
    }
    string first, rest;
    // A zero as separator must not match the terminating zero of the text; the answer is "not
    // found" and the whole text is the first part.
    EXPECT_EQ(string("abc").parse(first, '\0', rest), 0);
    EXPECT_EQ(text(first), "abc");
}

TEST(String, ParseMayKeepTheRemainderInTheLineItself) {
    string line("LINK 2:5020/1  hold\n");
    string copy = line;
    string word;
    // The line is source and remainder at once, so parse() must have both parts in hand before it
    // overwrites either output.
    EXPECT_EQ(line.parse(word, line), 1);
    EXPECT_EQ(text(word), "LINK");
    EXPECT_EQ(text(line), "2:5020/1  hold");
    EXPECT_EQ(line.parse(word, ':', line), 1);
    EXPECT_EQ(text(word), "2");
    EXPECT_EQ(text(line), "5020/1  hold");
    // Here the line receives the first part instead: "5020/1  hold" is split while "5020/1"
    // replaces it.
    EXPECT_EQ(line.parse(line, word), 1);
    EXPECT_EQ(text(line), "5020/1");
    EXPECT_EQ(text(word), "hold");
    EXPECT_EQ(text(copy), "LINK 2:5020/1  hold\n");
}

TEST(String, InsertFillsPlaceholders) {
    struct Case {
        const char* tmpl;
        const char* want;
        int count;
    };
    // In these rows %0 takes the first argument and the digits 1, 5 and 9 the second, so "%9%0%5"
    // gives "bab". A doubled percent sign becomes one and is not counted, and the 0 after it is
    // plain text. Other percent signs stay as they are.
    const Case cases[] = {
        {"%0 to %1, 100%%", "a to b, 100%", 2},
        {"%x", "%x", 0},
        {"%9%0%5", "bab", 3},
        {"%%0 %", "%0 %", 0},
        {"", "", 0},
    };
    const string a("a"), b("b");
    for (const Case& c : cases) {
        string s(c.tmpl);
        string shared = s;
        EXPECT_EQ(s.insert(&a, &b), c.count) << c.tmpl;
        EXPECT_EQ(text(s), c.want) << c.tmpl;
        EXPECT_EQ(s.length(), static_cast<int>(std::string(c.want).size()));
        EXPECT_EQ(text(shared), c.tmpl);
    }
}

// Found by fuzzing: an empty argument (no text at all) was copied from a
// null pointer.
TEST(String, InsertWithEmptyArgumentsCopiesNothing) {
    string s("%1%%0 %9 %a");
    const string empty;
    // Both placeholders vanish and count, "%%" shrinks to "%", and "%a" stays, which leaves two
    // blanks in the middle.
    EXPECT_EQ(s.insert(&empty, &empty), 2);
    EXPECT_EQ(text(s), "%0  %a");
}

TEST(String, InsertMayUseTheTemplateAsArgument) {
    string s("<%0>");
    // The inserted text contains "%0" again, but it is not scanned a second time: one replacement,
    // and no endless growth.
    EXPECT_EQ(s.insert(&s, &s), 1);
    EXPECT_EQ(text(s), "<<%0>>");
}

TEST(String, PrintFormats) {
    string s("old");
    EXPECT_EQ(s.print("%d-%s", 5, "x"), 3);
    EXPECT_EQ(text(s), "5-x");
    EXPECT_EQ(s.length(), 3);

    // The argument points into the buffer of s itself, so the output must be complete before the
    // old text is released.
    s.print("[%s]", s.c_str());
    EXPECT_EQ(text(s), "[5-x]");
}

TEST(String, PrintKeepsOutputLongerThanItsBuffer) {
    const std::string longer(5000, 'q');
    string s;
    EXPECT_EQ(s.print("%s!", longer.c_str()), 5001);
    EXPECT_EQ(text(s), longer + "!");
    EXPECT_EQ(s.length(), 5001);
}

// An in-memory stream over the given bytes.
struct ReadStream {
    explicit ReadStream(const std::string& bytes) : bytes(bytes) {
        // The stream reads straight from the member's bytes, so they must stay in place while it
        // is open. Without this-> the name would mean the parameter, which may be gone after the
        // constructor.
        f = fmemopen(this->bytes.data(), this->bytes.size(), "r");
    }
    // The body runs before the members are destroyed, so the stream closes while its buffer still
    // exists.
    ~ReadStream() { std::fclose(f); }
    std::string bytes;
    FILE* f;
};

TEST(String, LoadReadsLinesWithTheirEnds) {
    ReadStream in("one\ntwo\r\n\nlast");
    string line;
    const char* want[] = {"one\n", "two\r\n", "\n", "last"};
    for (const char* w : want) {
        line.load(in.f);
        EXPECT_EQ(text(line), w);
    }
    try {
        // The unterminated "last" was returned as a normal line; the end is reported by the load
        // after it, which also leaves the line empty.
        line.load(in.f);
        ADD_FAILURE() << "no EOF after the last line";
    } catch (const Ex_EOF& e) {
        EXPECT_EQ(text(e.where), "string::load");
        EXPECT_EQ(text(e.what), "EOF");
        EXPECT_EQ(text(e.extra), "");
    }
    EXPECT_EQ(text(line), "");
}

TEST(String, LoadReturnsALongLineWhole) {
    const std::string longer(10000, 'x');
    ReadStream in(longer + "\nnext\n");
    string line;
    line.load(in.f);
    EXPECT_EQ(line.length(), 10001);
    EXPECT_EQ(text(line), longer + "\n");
    // Shows that reading the long line took nothing from the one after it.
    line.load(in.f);
    EXPECT_EQ(text(line), "next\n");
}

// Every chunk of a long line is added once: an 8 MiB line reads in
// moments and comes back byte for byte, however its chunks fall.
TEST(String, LoadOfAVeryLongLineIsExact) {
    std::string longer(8 * 1024 * 1024 + 7, ' ');
    // A running pattern, so that a chunk lost, doubled or misplaced is likely to show in the
    // comparison and not just in the length.
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<char>('a' + i % 26);
    ReadStream in(longer + "\r\nnext");
    string line;
    line.load(in.f);
    ASSERT_EQ(line.length(), static_cast<int>(longer.size()) + 2);
    // EXPECT_TRUE on the comparison keeps a failure from printing two texts of 8 MiB.
    EXPECT_TRUE(text(line) == longer + "\r\n");
    line.load(in.f);
    EXPECT_EQ(text(line), "next");
}

TEST(String, LoadKeepsLinesApartAroundANulByte) {
    // The size is given because the literal holds a zero byte, where a plain conversion would
    // stop. The first load yields "ab" but consumes its line through the line feed, so "cd" does
    // not leak into the next one.
    ReadStream in(std::string("ab\0cd\nef\n", 9));
    string line;
    line.load(in.f);
    EXPECT_EQ(text(line), "ab");
    line.load(in.f);
    EXPECT_EQ(text(line), "ef\n");
    EXPECT_THROW(line.load(in.f), Ex_EOF);
}

TEST(String, LoadOfAnEmptyStreamIsEOF) {
    ReadStream in("");
    string line("x");
    EXPECT_THROW(line.load(in.f), Ex_EOF);
}

TEST(String, LoadReportsAReadError) {
    char buffer[16] = {};
    // Reading from a stream opened for writing fails with EBADF, which the exception carries as
    // decimal text in extra. This must not be taken for the end of the file.
    FILE* write_only = fmemopen(buffer, sizeof buffer, "w");
    string line;
    try {
        line.load(write_only);
        ADD_FAILURE() << "read from a write-only stream";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(text(e.where), "string::load");
        EXPECT_EQ(text(e.what), "Read error");
        EXPECT_EQ(text(e.extra), decimal(EBADF));
    }
    std::fclose(write_only);
}

TEST(String, SaveWritesTheTextAndALineFeed) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&bytes, &size);
    string("one").save(out);
    string().save(out);
    // The buffer and size of open_memstream are valid only after a flush or close, so the stream
    // is closed before they are read. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    EXPECT_EQ(std::string(bytes, size), "one\n\n");
    std::free(bytes);
}

TEST(String, SaveReportsAWriteError) {
    char buffer[16] = "abc";
    FILE* read_only = fmemopen(buffer, 3, "r");
    try {
        string("x").save(read_only);
        ADD_FAILURE() << "write to a read-only stream";
    } catch (const Ex_Errno& e) {
        EXPECT_EQ(text(e.where), "string::save");
        EXPECT_EQ(text(e.what), "Write error");
        EXPECT_EQ(text(e.extra), decimal(EBADF));
    }
    std::fclose(read_only);
}

TEST(String, ZdieThrowsOnlyForNull) {
    EXPECT_THROW(string::zdie(nullptr), Nomem_Ex);
    int x = 0;
    EXPECT_NO_THROW(string::zdie(&x));
}

TEST(String, ExactComparison) {
    struct Case {
        const char* a;
        const char* b;
        bool equal, below;
    };
    // Bytes are ordered as unsigned values: 0x80 is 128 and comes after 'a', 97, though as a
    // signed char it would be negative. A text that is the beginning of another sorts before it.
    const Case cases[] = {
        {"a", "A", false, false},      {"A", "a", false, true},    {"ab", "abc", false, true},
        {"abc", "ab", false, false},   {"a", "\x80", false, true}, {"", "", true, false},
        {"same", "same", true, false},
    };
    for (const Case& c : cases) {
        string a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a << " == " << c.b;
        EXPECT_EQ(a < b, c.below) << c.a << " < " << c.b;
        EXPECT_EQ(a == c.b, c.equal) << c.a << " == text " << c.b;
    }
    string s("x");
    string copy = s;
    EXPECT_TRUE(s == copy);
    EXPECT_FALSE(s < copy);
}

TEST(String, CaseInsensitiveWhenEitherSideAsksForIt) {
    struct Case {
        const char* a;
        const char* b;
        bool equal, below;
    };
    // The rows with "[" fix the direction of case folding. Its code, 91, lies between 'Z' and 'a',
    // so "[" below "a" and "A" not below "[" hold together only when letters are folded to lower
    // case.
    const Case cases[] = {
        {"C:\\FTN", "c:\\ftn", true, false},
        {"a", "B", false, true},
        {"[", "a", false, true},
        {"A", "[", false, false},
        {"ab", "ABC", false, true},
    };
    for (const Case& c : cases) {
        // The rule must hold with the special type on either side, so each pair is tried both ways
        // round.
        nocase_text n(c.a);
        string plain_b(c.b), plain_a(c.a);
        nocase_text nb(c.b);
        EXPECT_EQ(n == plain_b, c.equal) << c.a << " == " << c.b;
        EXPECT_EQ(plain_a == nb, c.equal) << c.a << " == " << c.b;
        EXPECT_EQ(n < plain_b, c.below) << c.a << " < " << c.b;
        EXPECT_EQ(plain_a < nb, c.below) << c.a << " < " << c.b;
        EXPECT_EQ(n == c.b, c.equal) << c.a << " == text " << c.b;
    }
    EXPECT_FALSE(string("ABC") == "abc");
    EXPECT_TRUE(nocase_text("ABC") == "abc");
    EXPECT_TRUE(nocase_text("") == static_cast<const char*>(nullptr));
}

TEST(String, DomainRulesWinOverTheOthers) {
    // The domain rule ignores case, treats a missing ".org" as present, and applies even when the
    // other side asks for the case-insensitive one.
    EXPECT_TRUE(domain_text("fidonet") == string("FidoNet.org"));
    EXPECT_TRUE(nocase_text("fidonet.org") == domain_text("fidonet"));
    EXPECT_FALSE(domain_text("fidonet.org") == nocase_text("fidonet.net"));
    EXPECT_TRUE(domain_text("a.z") < string("b.a"));
    EXPECT_FALSE(string("b.a") < domain_text("a.z"));
    EXPECT_TRUE(domain_text("FidoNet") == "fidonet.org");
    // A trailing dot, blanks and a carriage return do not count either.
    EXPECT_TRUE(domain_text("fidonet. ") == string("FIDONET.org"));
    EXPECT_TRUE(domain_text("fidonet.ORG \r") == string("fidonet.org"));
    EXPECT_FALSE(domain_text("fido") == string("fidonet"));
    EXPECT_TRUE(domain_text("fido") < string("fidonet"));
    // Fits an order by full names, where "net" comes before "org". Dropping ".org" would leave the
    // shorter "fidonet", which would sort first and reverse the answer.
    EXPECT_TRUE(domain_text("fidonet.net") < string("FidoNet.org"));
    EXPECT_FALSE(domain_text("fidonet.org") < string("fidonet"));
    // '[' and '{' differ by 32, just as the two cases of a letter do, yet they must not be folded
    // together.
    EXPECT_TRUE(domain_text("[x") < string("{x"));
}

TEST(String, MadeFromAView) {
    EXPECT_TRUE(string(std::string_view()).empty());
    const char bytes[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(text(string(std::string_view(bytes, 4))), "ab");
    // The view ends in the middle of a longer text with no zero behind "word", so the constructor
    // must go by the view's size.
    EXPECT_EQ(text(string(std::string_view("word rest").substr(0, 4))), "word");
}

TEST(String, CaseConversionsAndNumbers) {
    // The digit, the underscore and the high byte lie outside the ASCII letters and must pass
    // through both conversions unchanged.
    const string s("aZ9_\xe9");
    EXPECT_EQ(text(upper(s)), "AZ9_\xe9");
    EXPECT_EQ(text(lower(s)), "az9_\xe9");
    EXPECT_EQ(text(s), "aZ9_\xe9");

    struct Case {
        const char* in;
        long want;
    };
    // Leading white space and a sign are accepted, and reading stops at the first other character,
    // so "\t12 3" gives 12. Text without a number gives 0, the same answer as a real zero.
    const Case numbers[] = {{"42", 42}, {"  42x", 42}, {"-7", -7},    {"+3", 3},
                            {"abc", 0}, {"", 0},       {"\t12 3", 12}};
    for (const Case& c : numbers) EXPECT_EQ(to_number(string(c.in)), c.want) << c.in;
}

}  // namespace
