/*
 * Builds one root of an IField from an XML definition that expat parses in pieces, taken from a
 * file or from text in memory. The two load functions at the end check their arguments, fill an
 * MmsLoadContext and pass mmsLoaderRun a piece source. The start, end and text handlers share that
 * context as a state machine: a function element defines the root, collection elements lengthen
 * and shorten an id path, and a parameter is gathered first and added at its end tag. Unexpected
 * elements are skipped with their subtree, while a bad function element, malformed XML or a read
 * error fails the load and triggers mmsLoaderUndo. After the last piece, the mode decides whether
 * the field is also finished or started.
 */
#include "mms_loader.h"

#include "mms_path.h"

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace MMS {

namespace {

// Bytes handed to the parser per call.
constexpr std::uint32_t kMmsLoaderPiece = 64 * 1024;
// Longest element text kept; MmsLoadContext::text has one more byte for the closing NUL.
constexpr std::uint32_t kMmsLoaderTextMax = 255;
// Deepest nesting of collection elements. It must not exceed MAX_LEVELS, because ids in
// MmsLoadContext holds one entry per open level.
constexpr std::uint32_t kMmsLoaderMaxDepth = 4;

// The handlers switch on these states. Once collections closes, the state is kExpectFunction again
// although the function element is still open, so a second collections element in the same
// function is skipped.
enum MmsLoaderState : int {
    kExpectFunction = 0,
    kInFunction = 1,
    kInCollections = 2,
    kInParameter = 3,
    kInAttribute = 4,
    kSkipping = 5,
};

// The values serve as indexes into kMmsAttributeNames and as bit numbers in given. The first five
// also index values, so they must stay 0 to 4 in this order, which is the order addParameter
// receives them in.
enum MmsAttributeKind : int {
    kAttrMinimum = 0,
    kAttrMaximum = 1,
    kAttrDefault = 2,
    kAttrStep = 3,
    kAttrNominal = 4,
    kAttrUnit = 5,
    kAttrScaling = 6,
    kAttrKind = 7,
};

// Must list the element names in the order of MmsAttributeKind, since the index of the match
// becomes the attribute kind.
const char* const kMmsAttributeNames[] = {"minimum", "maximum", "default", "step",
                                          "nominal", "unit",    "scaling", "kind"};

// State of a single load, handed to the handlers as expat's user data. The fields from name onward
// describe one parameter at a time and are reset by mmsLoaderClearParameter.
struct MmsLoadContext {
    IField* field = nullptr;
    char fieldName[NAME_SIZE] = {};
    char rootName[NAME_SIZE] = {};
    // Ids of the open collections from the outside in; the first depth entries are valid and form
    // the path given to addCollection and addParameter.
    std::uint32_t ids[MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    int state = kExpectFunction;
    // State to return to when the skipped element closes.
    int savedState = kExpectFunction;
    // Number of open elements within the skipped subtree, counting the skipped element itself.
    std::uint32_t skipDepth = 0;
    // Handlers cannot return a result to expat, so a failure is left here and mmsLoaderRun looks
    // at it after each piece.
    HResult error = 0;
    std::uint32_t mode = 0;
    // Tells mmsLoaderUndo whether there is a root to delete. It stays false when defineRoot fails,
    // so a root this load did not create is not removed.
    bool rootDefined = false;
    // The parameter being read.
    char name[NAME_SIZE] = {};
    std::uint32_t type = 0;
    std::uint32_t arraySize = 1;
    HVariant values[5];
    char unit[NAME_SIZE] = {};
    std::uint32_t scaling = 1;
    std::uint32_t kind = 0;
    int attribute = 0;
    // Bit k is set once attribute kind k has been accepted for the current parameter.
    std::uint32_t given = 0;
    char text[kMmsLoaderTextMax + 1] = {};
    std::uint32_t textLength = 0;
};

// Maps a field result to a loader result by its low byte: 2 becomes the argument error, 3 the
// memory error, and other failures the finish error.
HResult mmsLoaderCode(HResult r)
{
    if (hlib_succeeded(r)) {
        return MMS_OK;
    }
    switch (r & 0xFF) {
    case 2:
        return MMS_E_LOAD_ARGUMENT;
    case 3:
        return MMS_E_LOAD_MEMORY;
    default:
        return MMS_E_LOAD_FINISH;
    }
}

// expat passes attributes as alternating names and values ended by a null pointer, hence the step
// of two. The returned text belongs to expat and is valid only during the handler call, so callers
// copy or convert it at once.
const char* mmsAttr(const XML_Char** atts, const char* key)
{
    for (int i = 0; atts != nullptr && atts[i] != nullptr; i += 2) {
        if (std::strcmp(atts[i], key) == 0) {
            return atts[i + 1];
        }
    }
    return nullptr;
}

bool mmsIsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Trims blanks and checks a node name: 1..23 characters, no "/", space or tab.
bool mmsLoaderName(const char* text, char* out24)
{
    // Zero-filling first keeps the result terminated and leaves it empty when the name is refused.
    std::memset(out24, 0, NAME_SIZE);
    if (text == nullptr) {
        return false;
    }
    std::size_t begin = 0;
    std::size_t end = std::strlen(text);
    while (begin < end && mmsIsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && mmsIsBlank(text[end - 1])) {
        --end;
    }
    const std::size_t len = end - begin;
    // The length is taken after trimming, so "  Motor " passes as "Motor". 24 characters are
    // refused because no room would remain for the NUL.
    if (len == 0 || len >= NAME_SIZE) {
        return false;
    }
    // Blanks are gone from both ends by now, so one found here lies inside the name: "Motor A" is
    // refused.
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '/' || mmsIsBlank(text[i])) {
            return false;
        }
    }
    std::memcpy(out24, text + begin, len);
    return true;
}

// Parses a number text; kind 0 unsigned, 1 negative integer, 2 real.
bool mmsLoaderNumber(const char* text, std::uint32_t length, HVariant* out, int* kind)
{
    if (text == nullptr || length == 0) {
        return false;
    }
    const HResult r = hlib_textToVariant(out, kind, text, length);
    return r == HLIB_LITERAL_OK_NUL || r == HLIB_LITERAL_OK_LENGTH;
}

// Returns fallback when the attribute is absent, is not a number, or is a negative or real
// literal. A faulty count therefore does not fail the load.
std::uint32_t mmsLoaderUnsigned(const char* text, std::uint32_t fallback)
{
    if (text == nullptr) {
        return fallback;
    }
    HVariant v;
    int kind = -1;
    if (!mmsLoaderNumber(text, static_cast<std::uint32_t>(std::strlen(text)), &v, &kind) ||
        kind != HLIB_LITERAL_UNSIGNED) {
        return fallback;
    }
    return static_cast<std::uint32_t>(v.toInt());
}

// Never returns 0: a missing, malformed or zero size means a single element.
std::uint32_t mmsLoaderArraySize(const char* text)
{
    const std::uint32_t n = mmsLoaderUnsigned(text, 1);
    return n == 0 ? 1 : n;
}

// "DD.DD.DD" optionally followed by " " and a letter; empty when malformed.
void mmsLoaderVersion(const char* text, char* out12)
{
    std::memset(out12, 0, VERSION_SIZE);
    if (text == nullptr) {
        return;
    }
    while (mmsIsBlank(*text)) {
        ++text;
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t len = std::strlen(text);
    if (len < 8) {
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const bool dot = i == 2 || i == 5;
        if (dot ? text[i] != '.' : !digit(text[i])) {
            return;
        }
    }
    std::size_t take = 8;
    // Anything after the eight characters must begin with a blank and a letter. "01.02.03 Abc"
    // gives "01.02.03 A", whereas "01.02.03b" or a lone trailing blank gives an empty version.
    if (len > 8) {
        const char letter = len > 9 ? text[9] : '\0';
        const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
        if (text[8] != ' ' || !isLetter) {
            return;
        }
        take = 10;
    }
    std::memcpy(out12, text, take);
}

// Matches the exact, case-sensitive spelling; float and double share one type code. TYPE_NONE
// makes the caller skip the parameter.
std::uint32_t mmsLoaderType(const char* text)
{
    static const struct {
        const char* name;
        std::uint32_t code;
    } kTypes[] = {{"int8_t", TYPE_INT8},     {"int16_t", TYPE_INT16},   {"int32_t", TYPE_INT32},
                  {"uint8_t", TYPE_UINT8},   {"uint16_t", TYPE_UINT16}, {"uint32_t", TYPE_UINT32},
                  {"bit", TYPE_BIT},         {"string", TYPE_STRING},   {"float", TYPE_REAL},
                  {"double", TYPE_REAL}};
    if (text == nullptr) {
        return TYPE_NONE;
    }
    for (const auto& t : kTypes) {
        if (std::strcmp(text, t.name) == 0) {
            return t.code;
        }
    }
    return TYPE_NONE;
}

// Runs when a parameter opens and again after it was added, so no value carries over to the next
// one. Array size and scaling default to 1, not 0.
void mmsLoaderClearParameter(MmsLoadContext* ctx)
{
    std::memset(ctx->name, 0, sizeof(ctx->name));
    ctx->type = 0;
    ctx->arraySize = 1;
    for (HVariant& v : ctx->values) {
        v.clear();
    }
    std::memset(ctx->unit, 0, sizeof(ctx->unit));
    ctx->scaling = 1;
    ctx->kind = 0;
    ctx->given = 0;
    ctx->textLength = 0;
    ctx->text[0] = '\0';
}

// Starts skipping at the element that has just opened. Must not be called while already skipping,
// as savedState would be overwritten with kSkipping and the handlers could not get back; nested
// elements only raise skipDepth.
void mmsLoaderSkip(MmsLoadContext* ctx)
{
    ctx->savedState = ctx->state;
    ctx->state = kSkipping;
    ctx->skipDepth = 1;
}

// Tests only the kind of literal, not its size: "-1" is refused for uint8_t, while "300" passes
// here for int8_t. Strings never suit, because mmsLoaderTakeAttribute handles them separately.
bool mmsLoaderSuits(std::uint32_t type, int kind)
{
    switch (type) {
    case TYPE_INT8:
    case TYPE_INT16:
    case TYPE_INT32:
        return kind == HLIB_LITERAL_UNSIGNED || kind == HLIB_LITERAL_NEGATIVE;
    case TYPE_UINT8:
    case TYPE_UINT16:
    case TYPE_UINT32:
    case TYPE_BIT:
        return kind == HLIB_LITERAL_UNSIGNED;
    case TYPE_REAL:
        // Real parameters take integer and real literals alike.
        return kind == HLIB_LITERAL_UNSIGNED || kind == HLIB_LITERAL_NEGATIVE || kind == HLIB_LITERAL_REAL;
    default:
        return false;
    }
}

// Takes the gathered text of an attribute element; false when refused.
bool mmsLoaderTakeAttribute(MmsLoadContext* ctx)
{
    const char* text = ctx->text;
    const std::uint32_t len = ctx->textLength;
    const bool isString = ctx->type == TYPE_STRING;
    HVariant number;
    int kind = -1;
    switch (ctx->attribute) {
    case kAttrMinimum:
    case kAttrStep:
        // String parameters take neither a minimum nor a step.
        if (isString) {
            return false;
        }
        if (!mmsLoaderNumber(text, len, &number, &kind) || !mmsLoaderSuits(ctx->type, kind)) {
            return false;
        }
        // A step may not be negative. "-2" is caught by its literal kind, "-0.5" by its value.
        if (ctx->attribute == kAttrStep &&
            (kind == HLIB_LITERAL_NEGATIVE || (kind == HLIB_LITERAL_REAL && number.toFloat() < 0.0f))) {
            return false;
        }
        ctx->values[ctx->attribute] = number;
        return true;
    case kAttrMaximum:
        if (!mmsLoaderNumber(text, len, &number, &kind)) {
            return false;
        }
        // The maximum of a string parameter is an unsigned number, although its default and
        // nominal are text.
        if (isString ? kind != HLIB_LITERAL_UNSIGNED : !mmsLoaderSuits(ctx->type, kind)) {
            return false;
        }
        ctx->values[kAttrMaximum] = number;
        return true;
    case kAttrDefault:
    case kAttrNominal:
        if (isString) {
            return hlib_succeeded(ctx->values[ctx->attribute].setString(text, static_cast<int>(kMmsLoaderTextMax)));
        }
        if (!mmsLoaderNumber(text, len, &number, &kind) || !mmsLoaderSuits(ctx->type, kind)) {
            return false;
        }
        ctx->values[ctx->attribute] = number;
        return true;
    case kAttrUnit:
        std::memset(ctx->unit, 0, sizeof(ctx->unit));
        // Cuts the unit to 23 characters; the zero fill above supplies the NUL.
        std::memcpy(ctx->unit, text, len < NAME_SIZE - 1 ? len : NAME_SIZE - 1);
        return true;
    case kAttrScaling:
    case kAttrKind:
        if (!mmsLoaderNumber(text, len, &number, &kind) || kind != HLIB_LITERAL_UNSIGNED) {
            return false;
        }
        (ctx->attribute == kAttrScaling ? ctx->scaling : ctx->kind) = static_cast<std::uint32_t>(number.toInt());
        return true;
    default:
        return false;
    }
}

// Defines the root that the collections and parameters are added to. An unusable name or a failing
// field call sets error, which fails the load; absent counts are passed as 0.
void mmsLoaderStartFunction(MmsLoadContext* ctx, const XML_Char** atts)
{
    char functionName[NAME_SIZE];
    if (!mmsLoaderName(mmsAttr(atts, "name"), functionName)) {
        ctx->error = MMS_E_LOAD_PARSE;
        mmsLoaderSkip(ctx);
        return;
    }
    const std::uint32_t collections = mmsLoaderUnsigned(mmsAttr(atts, "collections"), 0);
    const std::uint32_t parameters = mmsLoaderUnsigned(mmsAttr(atts, "parameters"), 0);
    (void)mmsLoaderUnsigned(mmsAttr(atts, "datasize"), 0);
    const std::uint32_t stringSize = mmsLoaderUnsigned(mmsAttr(atts, "stringsize"), 0);
    char version[VERSION_SIZE];
    mmsLoaderVersion(mmsAttr(atts, "version"), version);
    HResult r = MMS_OK;
    // Unless the caller manages the field's state, the field is stopped before its definition
    // changes.
    if (ctx->mode != LOAD_CALLER_MANAGES) {
        r = ctx->field->stop();
    }
    if (hlib_succeeded(r)) {
        r = ctx->field->defineRoot(ctx->rootName, functionName, collections, parameters, stringSize);
        ctx->rootDefined = hlib_succeeded(r);
    }
    if (hlib_succeeded(r)) {
        r = ctx->field->setFieldName(ctx->rootName, ctx->fieldName);
    }
    // If only setFieldName failed, rootDefined is already true, so the undo deletes the root
    // again.
    if (hlib_failed(r)) {
        ctx->error = MMS_E_LOAD_PARSE;
        mmsLoaderSkip(ctx);
        return;
    }
    // A missing or malformed version is left unset, and a refused one does not fail the load.
    if (version[0] != '\0') {
        (void)ctx->field->setVersion(ctx->rootName, version);
    }
    ctx->state = kInFunction;
}

// Decides by state what an opening element means. Elements that are unknown or in the wrong place
// are skipped with their content, so they do not make the load fail.
void XMLCALL mmsLoaderStart(void* userData, const XML_Char* name, const XML_Char** atts)
{
    auto* ctx = static_cast<MmsLoadContext*>(userData);
    switch (ctx->state) {
    case kExpectFunction:
        if (std::strcmp(name, "function") == 0) {
            mmsLoaderStartFunction(ctx, atts);
        } else {
            mmsLoaderSkip(ctx);
        }
        return;
    case kInFunction:
        if (std::strcmp(name, "collections") == 0) {
            ctx->state = kInCollections;
        } else {
            mmsLoaderSkip(ctx);
        }
        return;
    case kInCollections:
        if (std::strcmp(name, "collection") == 0) {
            char collName[NAME_SIZE];
            const bool valid = mmsLoaderName(mmsAttr(atts, "name"), collName);
            const std::uint32_t arraySize = mmsLoaderArraySize(mmsAttr(atts, "arraysize"));
            std::uint32_t id = 0;
            // The new collection is added under the current path and its id then extends that
            // path. If the name is bad, a fifth level is opened or the field refuses it, the whole
            // subtree is skipped, so its parameters do not land in the parent.
            if (valid && ctx->depth < kMmsLoaderMaxDepth &&
                hlib_succeeded(ctx->field->addCollection(&id, ctx->rootName, ctx->ids, ctx->depth, collName,
                                                         arraySize))) {
                ctx->ids[ctx->depth++] = id;
            } else {
                mmsLoaderSkip(ctx);
            }
        } else if (std::strcmp(name, "parameter") == 0) {
            mmsLoaderClearParameter(ctx);
            const bool valid = mmsLoaderName(mmsAttr(atts, "name"), ctx->name);
            ctx->type = mmsLoaderType(mmsAttr(atts, "type"));
            ctx->arraySize = mmsLoaderArraySize(mmsAttr(atts, "arraysize"));
            // The parameter is not added yet: its limits and unit come as child elements, so the
            // call waits for the end tag.
            if (valid && ctx->type != TYPE_NONE) {
                ctx->state = kInParameter;
            } else {
                mmsLoaderSkip(ctx);
            }
        } else {
            mmsLoaderSkip(ctx);
        }
        return;
    case kInParameter:
        for (int k = 0; k < 8; ++k) {
            if (std::strcmp(name, kMmsAttributeNames[k]) == 0) {
                ctx->attribute = k;
                ctx->textLength = 0;
                ctx->text[0] = '\0';
                ctx->state = kInAttribute;
                return;
            }
        }
        mmsLoaderSkip(ctx);
        return;
    case kInAttribute:
        // Text inside the nested element is ignored, but text on both sides of it is joined:
        // "1<b>9</b>2" reads as "12".
        mmsLoaderSkip(ctx);
        return;
    default:
        // Already skipping: one more open element whose end tag must be counted.
        ++ctx->skipDepth;
        return;
    }
}

// Closes what mmsLoaderStart opened. expat reports mismatched tags as a parse error, so start and
// end calls stay balanced.
void XMLCALL mmsLoaderEnd(void* userData, const XML_Char* name)
{
    auto* ctx = static_cast<MmsLoadContext*>(userData);
    switch (ctx->state) {
    case kInFunction:
        if (std::strcmp(name, "collections") == 0 || std::strcmp(name, "function") == 0) {
            ctx->state = kExpectFunction;
        }
        return;
    case kInCollections:
        if (std::strcmp(name, "collection") == 0) {
            if (ctx->depth > 0) {
                --ctx->depth;
            }
        } else if (std::strcmp(name, "collections") == 0 && ctx->depth == 0) {
            ctx->state = kExpectFunction;
        }
        return;
    case kInParameter: {
        // Children of a parameter move the state to kInAttribute or kSkipping, so an end tag seen
        // here is the parameter's own and its name needs no check.
        const HVariant* v[5];
        for (int k = 0; k < 5; ++k) {
            // Passes null for values that were not accepted, which keeps "absent" distinct from
            // zero. With only minimum and default given, given is 5 and just v[0] and v[2] are
            // set.
            v[k] = (ctx->given & (1u << k)) != 0 ? &ctx->values[k] : nullptr;
        }
        // An empty unit is passed as null with size 0; otherwise the size counts the NUL, so "mm"
        // is passed with 3. The result of the call is dropped, so a refused parameter does not
        // stop the load.
        const std::uint32_t unitLen = static_cast<std::uint32_t>(strnlen(ctx->unit, NAME_SIZE - 1));
        std::uint32_t id = 0;
        (void)ctx->field->addParameter(&id, ctx->rootName, ctx->ids, ctx->depth, ctx->name, ctx->arraySize, ctx->type,
                                       v[0], v[1], v[2], v[3], v[4], unitLen > 0 ? ctx->unit : nullptr,
                                       unitLen > 0 ? unitLen + 1 : 0, ctx->scaling, ctx->kind);
        mmsLoaderClearParameter(ctx);
        ctx->state = kInCollections;
        return;
    }
    case kInAttribute:
        // The first accepted element of a kind wins. A refused one leaves its bit clear, so a
        // later element of the same kind can still supply the value.
        if ((ctx->given & (1u << ctx->attribute)) == 0 && mmsLoaderTakeAttribute(ctx)) {
            ctx->given |= 1u << ctx->attribute;
        }
        ctx->textLength = 0;
        ctx->text[0] = '\0';
        ctx->state = kInParameter;
        return;
    case kSkipping:
        // At zero the skipped element itself has closed. An unknown element with one child counts
        // 1, 2, 1, 0.
        if (--ctx->skipDepth == 0) {
            ctx->state = ctx->savedState;
        }
        return;
    default:
        return;
    }
}

// expat may split one text over several calls, so the parts are appended until the end tag. Text
// outside attribute elements is ignored.
void XMLCALL mmsLoaderText(void* userData, const XML_Char* s, int len)
{
    auto* ctx = static_cast<MmsLoadContext*>(userData);
    if (ctx->state != kInAttribute || len <= 0) {
        return;
    }
    // textLength never exceeds the maximum, so this cannot wrap. Text beyond 255 characters is
    // dropped without an error.
    const std::uint32_t room = kMmsLoaderTextMax - ctx->textLength;
    const std::uint32_t n = static_cast<std::uint32_t>(len) < room ? static_cast<std::uint32_t>(len) : room;
    std::memcpy(ctx->text + ctx->textLength, s, n);
    ctx->textLength += n;
    ctx->text[ctx->textLength] = '\0';
}

// Reads the next piece into buffer: its length, and whether it is the last.
class IMmsPieceSource {
public:
    virtual ~IMmsPieceSource() = default;
    virtual bool next(char* buffer, std::uint32_t* length, bool* last) = 0;
};

// Reads from a file that the caller opened and closes.
class MmsFilePieces : public IMmsPieceSource {
public:
    explicit MmsFilePieces(std::FILE* file) : m_file(file) {}
    bool next(char* buffer, std::uint32_t* length, bool* last) override
    {
        const std::size_t n = std::fread(buffer, 1, kMmsLoaderPiece, m_file);
        // A short read means either an error or the end of the file; only ferror tells them apart.
        // A file of exactly 65536 bytes ends with a further read of 0 bytes, which expat accepts
        // as the final piece.
        if (n < kMmsLoaderPiece && std::ferror(m_file) != 0) {
            return false;
        }
        *length = static_cast<std::uint32_t>(n);
        *last = n < kMmsLoaderPiece;
        return true;
    }

private:
    std::FILE* m_file;
};

// Serves a text in memory that need not end with a NUL. A size of 70000 without a NUL gives pieces
// of 65536 and 4464 bytes.
class MmsTextPieces : public IMmsPieceSource {
public:
    MmsTextPieces(const char* text, std::uint32_t size) : m_text(text), m_size(size) {}
    bool next(char* buffer, std::uint32_t* length, bool* last) override
    {
        // Up to the size or the first NUL, whichever comes first.
        const std::uint32_t want = m_size - m_pos < kMmsLoaderPiece ? m_size - m_pos : kMmsLoaderPiece;
        const void* nul = std::memchr(m_text + m_pos, '\0', want);
        const std::uint32_t n =
            nul != nullptr ? static_cast<std::uint32_t>(static_cast<const char*>(nul) - (m_text + m_pos)) : want;
        std::memcpy(buffer, m_text + m_pos, n);
        // m_pos never passes m_size, and the size is compared before m_text[m_pos] is read below,
        // so no byte beyond the given size is touched.
        m_pos += n;
        *length = n;
        *last = nul != nullptr || m_pos >= m_size || m_text[m_pos] == '\0';
        return true;
    }

private:
    const char* m_text;
    std::uint32_t m_size;
    std::uint32_t m_pos = 0;
};

// Undoes a failed load: the root the document defined is removed, and the
// field goes back to the state it had before the load (a running field runs
// again with its earlier roots; a stopped one stays stopped).
void mmsLoaderUndo(MmsLoadContext* ctx, std::uint8_t stateBefore)
{
    // The field is stopped before the root is deleted, which may change its state; the code below
    // compares that with the state before the load.
    if (ctx->rootDefined) {
        (void)ctx->field->stop();
        (void)ctx->field->deleteRoot(ctx->rootName);
        ctx->rootDefined = false;
    }
    std::uint8_t state = 0;
    if (hlib_failed(ctx->field->getState(&state)) || state == stateBefore) {
        return;
    }
    if (stateBefore == FIELD_RUNNING) {
        // The earlier roots are all running already: start only flips the
        // field's state and writes no defaults.
        (void)ctx->field->start(false);
    } else if (stateBefore == FIELD_STOPPED) {
        (void)ctx->field->stop();
    }
}

// Feeds the pieces to expat, whose handlers change the field as they go, then finishes or starts
// the field if the mode asks for it. Failures after parsing has begun go through mmsLoaderUndo.
HResult mmsLoaderRun(MmsLoadContext* ctx, IMmsPieceSource* source)
{
    // Must be read before parsing, because the function element may stop the field.
    std::uint8_t stateBefore = 0;
    (void)ctx->field->getState(&stateBefore);
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        return MMS_E_LOAD_MEMORY;
    }
    XML_SetUserData(parser, ctx);
    XML_SetElementHandler(parser, mmsLoaderStart, mmsLoaderEnd);
    XML_SetCharacterDataHandler(parser, mmsLoaderText);
    HResult failure = MMS_OK;
    std::vector<char> buffer(kMmsLoaderPiece);
    char* piece = buffer.data();
    ctx->error = MMS_OK;
    bool last = false;
    while (!last) {
        std::uint32_t length = 0;
        if (!source->next(piece, &length, &last)) {
            failure = MMS_E_LOAD_PARSE;
            break;
        }
        // The last flag makes expat report a document that ends too early. A handler's error does
        // not stop XML_Parse, so it is checked separately; the rest of that piece has passed
        // through the handlers in skipping state.
        if (XML_Parse(parser, piece, static_cast<int>(length), last ? 1 : 0) == XML_STATUS_ERROR ||
            hlib_failed(ctx->error)) {
            failure = MMS_E_LOAD_PARSE;
            break;
        }
    }
    XML_ParserFree(parser);
    if (hlib_failed(failure)) {
        // A document that could not be read whole leaves no half-defined root
        // behind, and the roots the field held before are as they were.
        mmsLoaderUndo(ctx, stateBefore);
        return failure;
    }
    // With another mode the field is left as parsing left it, and finishing the definition is up
    // to the caller.
    if (ctx->mode == LOAD_FINISH || ctx->mode == LOAD_START) {
        std::uint8_t state = 0;
        (void)ctx->field->getState(&state);
        if (state == 1) {
            const HResult r = ctx->mode == LOAD_FINISH ? ctx->field->finishDefinition(true) : ctx->field->start(true);
            // MMS_E_NOTSET does not count as a failure here. For others the root is removed, and
            // low byte 2 or 3 gives the argument or memory error, the rest the finish error.
            if (hlib_failed(r) && r != MMS_E_NOTSET) {
                mmsLoaderUndo(ctx, stateBefore);
                return (r & 0xFF) == 2 || (r & 0xFF) == 3 ? mmsLoaderCode(r) : MMS_E_LOAD_FINISH;
            }
        } else if (state != 2) {
            mmsLoaderUndo(ctx, stateBefore);
            return MMS_E_LOAD_FINISH;
        }
    }
    return MMS_OK;
}

// Copies the names and mode into the context without calling the field. The field name is optional
// and stays empty if absent; the root name is required.
bool mmsLoaderPrepare(MmsLoadContext* ctx, IField* field, const char* fieldName, std::uint32_t fieldNameSize,
                      const char* rootName, std::uint32_t rootNameSize, std::uint32_t mode)
{
    if (field == nullptr || rootName == nullptr || rootNameSize == 0) {
        return false;
    }
    ctx->field = field;
    ctx->mode = mode;
    if (fieldName != nullptr && fieldNameSize > 0) {
        // Reads at most the given size and keeps at most 23 characters, so the source need not end
        // with a NUL: a 30-character name with size 40 is cut to 23.
        std::memcpy(ctx->fieldName, fieldName, strnlen(fieldName, fieldNameSize < NAME_SIZE ? fieldNameSize : NAME_SIZE - 1));
    }
    std::memcpy(ctx->rootName, rootName, strnlen(rootName, rootNameSize < NAME_SIZE ? rootNameSize : NAME_SIZE - 1));
    ctx->fieldName[NAME_SIZE - 1] = '\0';
    ctx->rootName[NAME_SIZE - 1] = '\0';
    return true;
}

}  // namespace

// Loads from directory plus "/" plus fileName. The field is not called until mmsLoaderRun, so
// argument and open errors leave it unchanged.
HResult loadDefinitionFile(IField* field, const char* fieldName, std::uint32_t fieldNameSize, const char* rootName,
                           std::uint32_t rootNameSize, const char* directory, std::uint32_t directorySize,
                           const char* fileName, std::uint32_t fileNameSize, std::uint32_t mode)
{
    if (directory == nullptr || directorySize == 0 || fileName == nullptr || fileNameSize == 0) {
        return MMS_E_LOAD_ARGUMENT;
    }
    MmsLoadContext ctx;
    if (!mmsLoaderPrepare(&ctx, field, fieldName, fieldNameSize, rootName, rootNameSize, mode)) {
        return MMS_E_LOAD_ARGUMENT;
    }
    // Both texts end at their size or at the first NUL, whichever comes first.
    const std::string dir(directory, strnlen(directory, directorySize));
    const std::string file(fileName, strnlen(fileName, fileNameSize));
    // The file name stays inside the directory: not absolute, no ".." part.
    if (file.empty() || file[0] == '/' || file == ".." || file.rfind("../", 0) == 0 ||
        file.find("/../") != std::string::npos ||
        (file.size() >= 3 && file.compare(file.size() - 3, 3, "/..") == 0)) {
        return MMS_E_LOAD_OPEN;
    }
    const std::string path = dir + "/" + file;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return MMS_E_LOAD_OPEN;
    }
    MmsFilePieces pieces(f);
    const HResult r = mmsLoaderRun(&ctx, &pieces);
    std::fclose(f);
    return r;
}

// Same load from memory. textSize is an upper bound, since the text also ends at its first NUL.
HResult loadDefinitionText(IField* field, const char* fieldName, std::uint32_t fieldNameSize, const char* rootName,
                           std::uint32_t rootNameSize, const char* text, std::uint32_t textSize, std::uint32_t mode)
{
    if (text == nullptr || textSize == 0) {
        return MMS_E_LOAD_ARGUMENT;
    }
    MmsLoadContext ctx;
    if (!mmsLoaderPrepare(&ctx, field, fieldName, fieldNameSize, rootName, rootNameSize, mode)) {
        return MMS_E_LOAD_ARGUMENT;
    }
    MmsTextPieces pieces(text, textSize);
    return mmsLoaderRun(&ctx, &pieces);
}

}  // namespace MMS
