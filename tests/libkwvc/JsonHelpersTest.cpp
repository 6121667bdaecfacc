/*
 * Checks the JSON helpers of the public kwvapora.h API: parsing text into a document, walking it
 * by slash-separated paths, reading typed values, and visiting object members. The Json wrapper
 * owns one parsed document and frees it when the test's scope ends. A final test calls a function
 * with C linkage and expects 0 from it.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "kwvapora.h"

namespace {

struct Json {
    // The length comes from strlen, so the wrapper only suits NUL-terminated text; value stays
    // null when the text is refused, and the destructor still runs.
    explicit Json(const char *text) : value(kwvapora_json_alloc(text, strlen(text))) {}
    ~Json() { kwvapora_json_free(value); }
    kwvapora_json_t *value;
};

TEST(JsonHelpers, parsesOnlyRealText)
{
    // Null text is refused even with a length, and a zero length is refused even with valid text.
    EXPECT_EQ(kwvapora_json_alloc(nullptr, 3), nullptr);
    EXPECT_EQ(kwvapora_json_alloc("{}", 0), nullptr);
    EXPECT_EQ(kwvapora_json_alloc("{", 1), nullptr);
    // A JSON text is an object or an array, as the JSON library reads it.
    for (const char *scalar : {"42", "\"text\"", "true", "null"})
        EXPECT_EQ(Json(scalar).value, nullptr) << scalar;
    EXPECT_NE(Json("[42]").value, nullptr);
}

TEST(JsonHelpers, pathIgnoresExtraSlashes)
{
    Json doc(R"({"a":{"b":{"c":7}},"s":"text"})");
    // plain is the reference for every spelling of a/b: the same node comes back whichever slashes
    // surround or repeat the keys.
    kwvapora_json_t *plain = kwvapora_json_path(doc.value, "a/b");
    ASSERT_NE(plain, nullptr);
    for (const char *path : {"/a/b", "a//b", "a/b/", "//a///b//"})
        EXPECT_EQ(kwvapora_json_path(doc.value, path), plain) << path;
    // A path of slashes alone names the root itself, while an empty path names nothing.
    EXPECT_EQ(kwvapora_json_path(doc.value, "///"), doc.value);
    EXPECT_EQ(kwvapora_json_path(doc.value, ""), nullptr);
    EXPECT_EQ(kwvapora_json_path(doc.value, "a/x"), nullptr);
    std::string tooLong(1024, 'a');
    EXPECT_EQ(kwvapora_json_path(doc.value, tooLong.c_str()), nullptr);
    int64_t c = 0;
    EXPECT_EQ(kwvapora_json_long(kwvapora_json_path(doc.value, "a/b/c"), &c), 0);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(kwvapora_json_object(doc.value, "s"), kwvapora_json_path(doc.value, "s"));
}

TEST(JsonHelpers, typesAndConversions)
{
    Json doc(R"({"n":null,"t":true,"f":false,"r":2.9,"m":-2.9,"i":5,"s":"x","a":[1,2,3]})");
    auto at = [&](const char *key) { return kwvapora_json_object(doc.value, key); };
    EXPECT_EQ(kwvapora_json_type_of(at("n")), KWVAPORA_JSON_STRING);
    EXPECT_EQ(kwvapora_json_type_of(at("t")), KWVAPORA_JSON_NUMBER);
    EXPECT_EQ(kwvapora_json_type_of(at("a")), KWVAPORA_JSON_ARRAY);
    EXPECT_EQ(kwvapora_json_type_of(nullptr), KWVAPORA_JSON_OBJECT);
    int64_t number = 0;
    // Real numbers are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2; true reads as 1.
    EXPECT_EQ(kwvapora_json_long(at("r"), &number), 0);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(kwvapora_json_long(at("m"), &number), 0);
    EXPECT_EQ(number, -2);
    EXPECT_EQ(kwvapora_json_long(at("t"), &number), 0);
    EXPECT_EQ(number, 1);
    // A string is refused with 22, and so is a null output pointer.
    EXPECT_EQ(kwvapora_json_long(at("s"), &number), 22);
    EXPECT_EQ(kwvapora_json_long(at("i"), nullptr), 22);
    double real = 0;
    EXPECT_EQ(kwvapora_json_real(at("i"), &real), 0);
    EXPECT_EQ(real, 5.0);
    EXPECT_EQ(kwvapora_json_real(at("f"), &real), 0);
    EXPECT_EQ(real, 0.0);
    const char *text = "unset";
    // A JSON null reads as a string with a null pointer and result 0.
    EXPECT_EQ(kwvapora_json_string(at("n"), &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(kwvapora_json_string(at("s"), &text), 0);
    EXPECT_STREQ(text, "x");
    EXPECT_EQ(kwvapora_json_string(at("i"), &text), 22);
    uint32_t size = 9;
    EXPECT_EQ(kwvapora_json_array_size(at("a"), &size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(kwvapora_json_array_size(at("s"), &size), 22);
    // A failed size lookup still sets size to 0 rather than leaving it at 9.
    EXPECT_EQ(size, 0u);
    // Index 3 of a three-element array is past its end.
    EXPECT_EQ(kwvapora_json_array_at(at("a"), 3), nullptr);
    EXPECT_EQ(kwvapora_json_long(kwvapora_json_array_at(at("a"), 2), &number), 0);
    EXPECT_EQ(number, 3);
}

// Callback for kwvapora_json_foreach: user_data is the map, and each key gets its member's value
// as a long; the result of kwvapora_json_long is ignored, so a member that fails to convert is
// stored as 0.
void collectMember(const char *key, kwvapora_json_t *value, void *user_data)
{
    int64_t number = 0;
    kwvapora_json_long(value, &number);
    (*static_cast<std::map<std::string, int64_t> *>(user_data))[key] = number;
}

TEST(JsonHelpers, foreachWalksObjectsOnly)
{
    Json doc(R"({"x":1,"y":2})");
    std::map<std::string, int64_t> seen;
    EXPECT_EQ(kwvapora_json_foreach(doc.value, collectMember, &seen), 0);
    EXPECT_EQ(seen, (std::map<std::string, int64_t>{{"x", 1}, {"y", 2}}));
    Json array("[1]");
    // An array and a null document are both refused with 22.
    EXPECT_EQ(kwvapora_json_foreach(array.value, collectMember, &seen), 22);
    EXPECT_EQ(kwvapora_json_foreach(nullptr, collectMember, &seen), 22);
}

} // namespace

extern "C" int kwvc_header_compiles_as_c(void);

TEST(PublicHeader, compilesAsCAndAsCxx) { EXPECT_EQ(kwvc_header_compiles_as_c(), 0); }
