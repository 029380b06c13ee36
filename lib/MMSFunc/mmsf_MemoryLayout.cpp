#include "mmsf_MemoryLayout.h"

#include "dbgc_DataLogger.h"
#include "fcache_MBDF.h"
#include "hlib_refusal.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_image.h"
#include "mms_path.h"
#include "mms_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

namespace MMSFUNC {

namespace {

constexpr HResult kLayoutFail = 0x80000000u;
constexpr const char* kLayoutHeader = "QZLAYOUT 1";
constexpr std::uint32_t kLayoutMaxDepth = 8;

std::string layoutEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool layoutIsSigned(std::uint32_t type)
{
    return type == MMS::TYPE_INT8 || type == MMS::TYPE_INT16 || type == MMS::TYPE_INT32;
}

// A value by the parameter's own type (the variant's kind of integer does
// not tell whether the parameter is signed).
double layoutVariantNumber(std::uint32_t type, const HVariant& value)
{
    if (value.getType() == HVariant::Float) {
        return value.toFloat();
    }
    return layoutIsSigned(type) ? static_cast<double>(value.toInt())
                                : static_cast<double>(static_cast<std::uint32_t>(value.toInt()));
}

std::string layoutValueText(std::uint32_t type, const HVariant& value)
{
    char buffer[48];
    switch (value.getType()) {
    case HVariant::Int32:
    case HVariant::UInt32:
        std::snprintf(buffer, sizeof(buffer), "%.0f", layoutVariantNumber(type, value));
        return buffer;
    case HVariant::Float:
        std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value.toFloat()));
        return buffer;
    case HVariant::String:
        return layoutEscape(value.toString() != nullptr ? value.toString() : "");
    default:
        return std::string();
    }
}

bool layoutIsNumber(std::uint32_t type)
{
    return type == MMS::TYPE_INT8 || type == MMS::TYPE_INT16 || type == MMS::TYPE_INT32 || type == MMS::TYPE_UINT8 ||
           type == MMS::TYPE_UINT16 || type == MMS::TYPE_UINT32 || type == MMS::TYPE_REAL;
}

// The bytes of one value of a number type (0: not a number).
std::uint32_t layoutNumberWidth(std::uint32_t type)
{
    switch (type) {
    case MMS::TYPE_INT8:
    case MMS::TYPE_UINT8:
        return 1;
    case MMS::TYPE_INT16:
    case MMS::TYPE_UINT16:
        return 2;
    case MMS::TYPE_INT32:
    case MMS::TYPE_UINT32:
    case MMS::TYPE_REAL:
        return 4;
    default:
        return 0;
    }
}

bool layoutNumber(const std::string& text, double* out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(*out);
}

std::string layoutName(const char* name24)
{
    return std::string(name24, strnlen(name24, MMS::NAME_SIZE));
}

HResult layoutWalk(MMS::IField* field, const char* root, std::uint32_t* ids, std::uint32_t depth,
                   std::vector<MemoryLayout::Node>* nodes)
{
    std::uint32_t children = 0;
    if (hlib_failed(field->getChildCount(&children, root, ids, depth))) {
        return kLayoutFail;
    }
    if (depth >= kLayoutMaxDepth) {
        return children == 0 ? 0 : kLayoutFail;
    }
    for (std::uint32_t c = 0; c < children; ++c) {
        ids[depth] = c;
        const std::uint32_t count = depth + 1;
        MemoryLayout::Node node;
        char name[MMS::NAME_SIZE + 1] = {};
        std::uint32_t kind = 0;
        if (hlib_failed(field->getName(name, root, ids, count)) ||
            hlib_failed(field->getNodeKind(&kind, root, ids, count)) ||
            hlib_failed(field->getArraySize(&node.arraySize, root, ids, count))) {
            return kLayoutFail;
        }
        node.name = layoutName(name);
        node.depth = count;
        node.collection = kind == 0;
        if (!node.collection) {
            if (hlib_failed(field->getType(&node.type, root, ids, count))) {
                return kLayoutFail;
            }
            HVariant v;
            if (hlib_succeeded(field->getMinimum(&v, root, ids, count))) {
                node.minimum = layoutValueText(node.type, v);
            }
            if (hlib_succeeded(field->getMaximum(&v, root, ids, count))) {
                node.maximum = layoutValueText(node.type, v);
            }
            if (hlib_succeeded(field->getDefault(&v, root, ids, count))) {
                node.defaultValue = layoutValueText(node.type, v);
            }
        }
        nodes->push_back(node);
        if (node.collection && hlib_failed(layoutWalk(field, root, ids, count, nodes))) {
            return kLayoutFail;
        }
    }
    return 0;
}

// Checks the collection block at offset of the image's tags against the
// nodes from *pos on (its parameters, then its sub-collections).
bool layoutMatchTags(const std::uint8_t* tags, std::uint32_t tagSize, std::uint32_t offset, std::uint32_t depth,
                     bool convert, const std::vector<MemoryLayout::Node>& nodes, std::size_t* pos)
{
    MMS::CollectionTag col;
    if (offset > tagSize || depth > kLayoutMaxDepth ||
        hlib_failed(MMS::readCollectionTag(&col, tags + offset, tagSize - offset, convert))) {
        return false;
    }
    const std::uint64_t paramEnd = std::uint64_t(offset) + MMS::COLLECTION_TAG_SIZE + col.parameterTagSize;
    const std::uint64_t end = paramEnd + col.subCollectionTagSize;
    if (end > tagSize) {
        return false;
    }
    for (std::uint64_t t = offset + MMS::COLLECTION_TAG_SIZE; t < paramEnd; t += MMS::PARAMETER_TAG_SIZE) {
        MMS::ParameterTag p;
        if (hlib_failed(MMS::readParameterTag(&p, tags + t, static_cast<std::uint32_t>(tagSize - t), convert)) ||
            *pos >= nodes.size()) {
            return false;
        }
        const MemoryLayout::Node& n = nodes[*pos];
        if (n.collection || n.depth != depth + 1 || n.name != layoutName(p.name) || n.arraySize != p.arraySize) {
            return false;
        }
        ++*pos;
    }
    std::uint64_t sub = paramEnd;
    while (sub < end) {
        MMS::CollectionTag st;
        if (hlib_failed(MMS::readCollectionTag(&st, tags + sub, static_cast<std::uint32_t>(tagSize - sub), convert)) ||
            *pos >= nodes.size()) {
            return false;
        }
        const MemoryLayout::Node& n = nodes[*pos];
        if (!n.collection || n.depth != depth + 1 || n.name != layoutName(st.name) || n.arraySize != st.arraySize) {
            return false;
        }
        ++*pos;
        if (!layoutMatchTags(tags, tagSize, static_cast<std::uint32_t>(sub), depth + 1, convert, nodes, pos)) {
            return false;
        }
        const std::uint64_t next = sub + MMS::COLLECTION_TAG_SIZE + st.parameterTagSize + st.subCollectionTagSize;
        if (next <= sub) {
            return false;
        }
        sub = next;
    }
    return sub == end;
}

std::string layoutPath(const std::vector<std::string>& names)
{
    std::string path;
    for (const std::string& n : names) {
        path += path.empty() ? n : "/" + n;
    }
    return path;
}

// One parameter of the image whose range changed: its written and current
// description.
struct LayoutChange {
    const MemoryLayout::Node* written;
    const MemoryLayout::Node* current;
};

double layoutReadNumber(const std::uint8_t* at, std::uint32_t size, std::uint32_t type)
{
    if (type == MMS::TYPE_REAL && size == 4) {
        float f;
        std::memcpy(&f, at, 4);
        return f;
    }
    std::uint32_t raw = 0;
    std::memcpy(&raw, at, size);  // the walk shows every value in this host's byte order
    if (layoutIsSigned(type)) {
        const std::uint32_t shift = 32 - 8 * size;
        return static_cast<double>(static_cast<std::int32_t>(raw << shift) >> shift);
    }
    return static_cast<double>(raw);
}

void layoutWriteNumber(std::uint8_t* at, std::uint32_t size, std::uint32_t type, double number)
{
    if (type == MMS::TYPE_REAL && size == 4) {
        const float f = static_cast<float>(number);
        std::memcpy(at, &f, 4);
        return;
    }
    const std::uint32_t raw = layoutIsSigned(type) ? static_cast<std::uint32_t>(static_cast<std::int32_t>(number))
                                                   : static_cast<std::uint32_t>(number);
    std::memcpy(at, &raw, size);
}

// One parameter of an image's collection element as the walk meets it: its
// path below the image's top collection, its tag and its slot (the same for
// every element of the collections above it; the walk of one image numbers
// its parameters' tags from 0, one slot each), and its first element's
// bytes with room bytes from there to the end of its array. Answers the
// number of values it changed.
using LayoutVisitor = std::function<std::uint32_t(const std::string& path, const MMS::ParameterTag& tag,
                                                  std::size_t slot, std::uint8_t* first, std::uint64_t room)>;

// What the walk does in one element of a collection of the image, worked out
// once from the collection's tags: the parameters it visits (each of its
// array's bytes inside the element) and the sub-collections whose elements it
// walks (each inside the element, none over the parameters' or another's
// bytes).
struct LayoutPlanParameter {
    MMS::ParameterTag tag;
    std::size_t slot = 0;        // numbered once the whole image is planned
    std::uint64_t position = 0;  // of its first element in the collection's element
    std::string path;
};
struct LayoutPlanCollection {
    struct Sub {
        std::size_t plan = 0;
        std::uint64_t dataOffset = 0;
        std::uint32_t elementSize = 0;
        std::uint32_t arraySize = 0;
    };
    std::vector<LayoutPlanParameter> parameters;
    std::vector<Sub> subs;
};

// The path of a parameter below the image's top collection.
std::string layoutParameterPath(const std::vector<std::string>& collections, const MMS::ParameterTag& tag)
{
    const std::string name = layoutName(tag.name);
    return collections.empty() ? name : layoutPath(collections) + "/" + name;
}

// Works out the plan of the collection block at tagOffset (convert: tags in
// the other byte order than this host's) whose elements are elementSize
// bytes, and of every sub-collection below it, into plans (its own at the
// index answered).
// Parameters and sub-collections that hold no byte (bits, empty arrays) are
// left out: the walk has nothing to look at there. False when the tags
// cannot be read, when they lay a parameter or a sub-collection outside the
// element or over another's bytes, or when a sub-collection declares
// elements of no bytes: the memory writes no such image (its collections
// all hold bytes), its values cannot be told apart, and counts of elements
// that hold nothing are the one way its tags could multiply a walk beyond
// its size.
bool layoutPlanBlock(const std::uint8_t* tags, std::uint32_t tagSize, std::uint32_t tagOffset,
                     std::uint64_t elementSize, std::uint32_t depth, bool convert, std::vector<std::string>& names,
                     std::vector<LayoutPlanCollection>* plans, std::size_t* index)
{
    MMS::CollectionTag col;
    if (tagOffset > tagSize || depth > kLayoutMaxDepth ||
        hlib_failed(MMS::readCollectionTag(&col, tags + tagOffset, tagSize - tagOffset, convert))) {
        return false;
    }
    const std::uint64_t paramEnd = std::uint64_t(tagOffset) + MMS::COLLECTION_TAG_SIZE + col.parameterTagSize;
    const std::uint64_t end = paramEnd + col.subCollectionTagSize;
    if (end > tagSize) {
        return false;
    }
    *index = plans->size();
    plans->emplace_back();
    // Parameter positions inside one element, as the import reads them: bits
    // packed one after the other, every other parameter from a whole byte.
    std::uint64_t pos = 0;
    std::uint32_t bitPos = 0;
    for (std::uint64_t t = tagOffset + MMS::COLLECTION_TAG_SIZE; t < paramEnd; t += MMS::PARAMETER_TAG_SIZE) {
        LayoutPlanParameter p;
        if (hlib_failed(MMS::readParameterTag(&p.tag, tags + t, static_cast<std::uint32_t>(tagSize - t), convert))) {
            return false;
        }
        if (p.tag.elementSize == 0) {
            const std::uint32_t total = bitPos + p.tag.arraySize;
            pos += total / 8;
            bitPos = total % 8;
            if (pos + (bitPos != 0 ? 1 : 0) > elementSize) {
                return false;
            }
            continue;
        }
        if (bitPos != 0) {
            ++pos;
            bitPos = 0;
        }
        p.position = pos;
        pos += std::uint64_t(p.tag.elementSize) * p.tag.arraySize;
        if (pos > elementSize) {
            return false;
        }
        if (p.tag.arraySize > 0) {
            p.path = layoutParameterPath(names, p.tag);
            (*plans)[*index].parameters.push_back(std::move(p));
        }
    }
    if (bitPos != 0) {
        ++pos;
    }
    // The sub-collections' bytes: each inside the element, after the
    // parameters', none over another's.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> taken;
    std::uint64_t sub = paramEnd;
    while (sub < end) {
        MMS::CollectionTag st;
        if (hlib_failed(MMS::readCollectionTag(&st, tags + sub, static_cast<std::uint32_t>(tagSize - sub), convert))) {
            return false;
        }
        const std::uint64_t next = sub + MMS::COLLECTION_TAG_SIZE + st.parameterTagSize + st.subCollectionTagSize;
        if (next > end) {
            return false;
        }
        const std::uint64_t extent = std::uint64_t(st.elementSize) * st.arraySize;
        if (st.dataOffset + extent > elementSize || (st.elementSize == 0 && st.arraySize > 0)) {
            return false;
        }
        if (extent > 0) {
            taken.emplace_back(st.dataOffset, st.dataOffset + extent);
            names.push_back(layoutName(st.name));
            std::size_t child = 0;
            const bool planned = layoutPlanBlock(tags, tagSize, static_cast<std::uint32_t>(sub), st.elementSize,
                                                 depth + 1, convert, names, plans, &child);
            names.pop_back();
            if (!planned) {
                return false;
            }
            LayoutPlanCollection::Sub s;
            s.plan = child;
            s.dataOffset = st.dataOffset;
            s.elementSize = st.elementSize;
            s.arraySize = st.arraySize;
            (*plans)[*index].subs.push_back(s);
        }
        sub = next;
    }
    std::sort(taken.begin(), taken.end());
    std::uint64_t free = pos;
    for (const auto& range : taken) {
        if (range.first < free) {
            return false;
        }
        free = range.second;
    }
    return true;
}

// Walks one element of the planned collection at base (wholly inside the
// data), showing visit its parameters, then the elements of its
// sub-collections; answers the sum of what visit answers. Every element it
// walks holds bytes no other element at its depth holds, and every parameter
// and sub-collection it looks at holds bytes of its own in the element: the
// walk's work is bounded by the data's size times the depth, whatever counts
// the tags declare.
std::uint32_t layoutWalkElement(const std::vector<LayoutPlanCollection>& plans, std::size_t index,
                                std::uint8_t* data, std::uint64_t base, const LayoutVisitor& visit)
{
    const LayoutPlanCollection& plan = plans[index];
    std::uint32_t changed = 0;
    for (const LayoutPlanParameter& p : plan.parameters) {
        changed += visit(p.path, p.tag, p.slot, data + base + p.position,
                         std::uint64_t(p.tag.elementSize) * p.tag.arraySize);
    }
    for (const LayoutPlanCollection::Sub& s : plan.subs) {
        for (std::uint32_t e = 0; e < s.arraySize; ++e) {
            changed += layoutWalkElement(plans, s.plan, data, base + s.dataOffset + std::uint64_t(e) * s.elementSize,
                                         visit);
        }
    }
    return changed;
}

// The bytes of one number value of width 1, 2 or 4, as one key.
std::uint32_t layoutRawValue(const std::uint8_t* at, std::uint32_t width)
{
    switch (width) {
    case 1:
        return at[0];
    case 2: {
        std::uint16_t v = 0;
        std::memcpy(&v, at, 2);
        return v;
    }
    default: {
        std::uint32_t v = 0;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

// The elements of one parameter that fit in room bytes.
std::uint32_t layoutElementsIn(const MMS::ParameterTag& tag, std::uint64_t room)
{
    const std::uint64_t whole = room / tag.elementSize;
    return whole < tag.arraySize ? static_cast<std::uint32_t>(whole) : tag.arraySize;
}

// Turns the elements of one parameter that lie in room bytes from the
// image's byte order to the other, as the import's conversion turns them
// (MMS::convertImageToNative: every number of two, four or eight bytes;
// strings and single bytes as they are). Its own inverse.
void layoutSwapElements(std::uint8_t* first, const MMS::ParameterTag& tag, std::uint64_t room)
{
    if (tag.typeClass == 0) {
        return;
    }
    const std::uint32_t n = layoutElementsIn(tag, room);
    for (std::uint32_t k = 0; k < n; ++k) {
        (void)MMS::swapBytes(first + std::uint64_t(k) * tag.elementSize, tag.elementSize);
    }
}

// True when the import reads the top collection's elements of an image
// where its conversion to this host's byte order turns them. The import
// reads them from the start of the data, one at least, whatever the top's
// tag says; the conversion of an image in the other order turns the elements
// the tag declares, from the offset it gives. The memory writes its top at
// the start, with one element or more: an image in the other order whose
// top lies elsewhere or holds no element would be read as bytes the
// conversion left as they were.
bool layoutTopReadAsConverted(const MMS::CollectionTag& top, std::uint32_t order)
{
    return order == 0 || (top.dataOffset == 0 && top.arraySize > 0);
}

// Walks a whole root image (or a collection's: elements elements of its top
// collection, as the import takes them) with visit; answers the sum of what
// visit answers in *changed. visit sees every value in this host's byte
// order: in an image in the other order, each parameter's values are turned
// to this host's order for it and back after it (one pass over the bytes
// the walk visits, each way), so it reads and writes them as the import
// takes them once converted. False, with nothing visited, when the image's
// tags cannot be walked (layoutPlanBlock), its top elements do not lie in
// its data or the import would not read them where the conversion turns
// them (layoutTopReadAsConverted).
bool layoutVisitImage(std::uint8_t* image, std::uint32_t size, std::uint32_t elements, const LayoutVisitor& visit,
                      std::uint32_t* changed)
{
    *changed = 0;
    MMS::ImageHeader header;
    std::uint32_t order = 0;
    if (image == nullptr || hlib_failed(MMS::readImageHeader(&header, &order, image, size)) ||
        std::uint64_t(MMS::IMAGE_HEADER_SIZE) + header.tagSize + header.dataSize > size) {
        return false;
    }
    std::uint8_t* tags = image + MMS::IMAGE_HEADER_SIZE;
    MMS::CollectionTag top;
    if (hlib_failed(MMS::readCollectionTag(&top, tags, header.tagSize, order != 0)) ||
        !layoutTopReadAsConverted(top, order)) {
        return false;
    }
    const std::uint32_t walked = elements < top.arraySize ? elements : top.arraySize;
    if (std::uint64_t(top.elementSize) * (walked > 0 ? walked : 1) > header.dataSize) {
        return false;
    }
    std::vector<LayoutPlanCollection> plans;
    std::vector<std::string> names;
    std::size_t root = 0;
    if (!layoutPlanBlock(tags, header.tagSize, 0, top.elementSize, 0, order != 0, names, &plans, &root)) {
        return false;
    }
    std::size_t slots = 0;
    for (LayoutPlanCollection& plan : plans) {
        for (LayoutPlanParameter& p : plan.parameters) {
            p.slot = slots++;
        }
    }
    const LayoutVisitor inHostOrder = [&visit](const std::string& path, const MMS::ParameterTag& tag,
                                               std::size_t slot, std::uint8_t* first,
                                               std::uint64_t room) -> std::uint32_t {
        layoutSwapElements(first, tag, room);
        const std::uint32_t n = visit(path, tag, slot, first, room);
        layoutSwapElements(first, tag, room);
        return n;
    };
    const LayoutVisitor& walk = order != 0 ? inHostOrder : visit;
    std::uint8_t* data = tags + header.tagSize;
    for (std::uint32_t e = 0; e < (walked > 0 ? walked : 1); ++e) {
        *changed += layoutWalkElement(plans, root, data, std::uint64_t(e) * top.elementSize, walk);
    }
    return true;
}

}  // namespace

bool imageHoldsTogether(const std::uint8_t* image, std::uint32_t size)
{
    MMS::ImageHeader header;
    std::uint32_t order = 0;
    if (image == nullptr || hlib_failed(MMS::readImageHeader(&header, &order, image, size)) || header.tagSize == 0 ||
        std::uint64_t(MMS::IMAGE_HEADER_SIZE) + header.tagSize + header.dataSize > size) {
        return false;
    }
    const std::uint8_t* tags = image + MMS::IMAGE_HEADER_SIZE;
    // The import's own check of the tags (in this host's order only: it
    // converts a foreign image's first).
    if (order == 0 && hlib_failed(MMS::validateTagBlock(tags, header.tagSize, 0, header.dataSize))) {
        return false;
    }
    MMS::CollectionTag top;
    // Every top element lies in the data, and the one the import reads of a
    // top that declares none.
    if (hlib_failed(MMS::readCollectionTag(&top, tags, header.tagSize, order != 0)) ||
        !layoutTopReadAsConverted(top, order) ||
        std::uint64_t(top.elementSize) * (top.arraySize > 0 ? top.arraySize : 1) > header.dataSize) {
        return false;
    }
    std::vector<LayoutPlanCollection> plans;
    std::vector<std::string> names;
    std::size_t root = 0;
    return layoutPlanBlock(tags, header.tagSize, 0, top.elementSize, 0, order != 0, names, &plans, &root);
}

std::string MemoryLayout::Node::text() const
{
    if (collection) {
        return "C\t" + name + "\t" + std::to_string(arraySize);
    }
    return "P\t" + name + "\t" + std::to_string(arraySize) + "\t" + std::to_string(type) + "\t" + minimum + "\t" +
           maximum + "\t" + defaultValue;
}

HResult MemoryLayout::describe(MMS::IField* field, const char* rootName)
{
    m_nodes.clear();
    if (field == nullptr) {
        return kLayoutFail;
    }
    std::uint32_t ids[kLayoutMaxDepth] = {};
    const HResult r = layoutWalk(field, rootName, ids, 0, &m_nodes);
    if (hlib_failed(r)) {
        m_nodes.clear();
    }
    return r;
}

namespace {

// The batch whose texts liveLayoutText answers on this thread, if any.
thread_local LiveLayoutBatch* tLiveLayoutBatch = nullptr;

}  // namespace

LiveLayoutBatch::LiveLayoutBatch()
{
    if (tLiveLayoutBatch == nullptr) {
        tLiveLayoutBatch = this;
        m_outermost = true;
    }
}

LiveLayoutBatch::~LiveLayoutBatch()
{
    if (m_outermost) {
        tLiveLayoutBatch = nullptr;
    }
}

std::string liveLayoutText(MMS::IField* field)
{
    if (field == nullptr) {
        return std::string();
    }
    LiveLayoutBatch* batch = tLiveLayoutBatch;
    if (batch != nullptr) {
        const auto known = batch->m_texts.find(field);
        if (known != batch->m_texts.end()) {
            return known->second;
        }
    }
    MemoryLayout layout;
    const std::string text = hlib_failed(layout.describe(field, nullptr)) ? std::string() : layout.toText();
    if (batch != nullptr) {
        batch->m_texts.emplace(field, text);
    }
    return text;
}

std::string MemoryLayout::toText() const
{
    std::string text = std::string(kLayoutHeader) + "\n";
    for (const Node& n : m_nodes) {
        const std::string line = n.text();
        const std::size_t tab = line.find('\t');
        text += line.substr(0, tab) + "\t" + std::to_string(n.depth) + line.substr(tab) + "\n";
    }
    return text;
}

HResult MemoryLayout::parse(const std::uint8_t* bytes, std::uint64_t size)
{
    m_nodes.clear();
    if (bytes == nullptr || size == 0 || size > (64u << 20)) {
        return kLayoutFail;
    }
    const std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    std::size_t start = 0;
    bool header = true;
    std::uint32_t previousDepth = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            m_nodes.clear();
            return kLayoutFail;  // every line ends with a new line: a cut body is refused
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (header) {
            if (line != kLayoutHeader) {
                return kLayoutFail;
            }
            header = false;
            continue;
        }
        std::vector<std::string> f;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        Node n;
        char* stop = nullptr;
        const bool isCollection = f.size() == 4 && f[0] == "C";
        const bool isParameter = f.size() == 8 && f[0] == "P";
        if (!isCollection && !isParameter) {
            m_nodes.clear();
            return kLayoutFail;
        }
        n.collection = isCollection;
        const unsigned long depth = std::strtoul(f[1].c_str(), &stop, 10);
        const bool depthOk = stop != nullptr && *stop == '\0' && depth >= 1 && depth <= kLayoutMaxDepth &&
                             depth <= previousDepth + 1;
        const unsigned long arraySize = std::strtoul(f[3].c_str(), &stop, 10);
        const bool sizeOk = stop != nullptr && *stop == '\0' && arraySize >= 1 && arraySize <= MMS::MAX_ARRAY;
        n.name = f[2];
        if (!depthOk || !sizeOk || n.name.empty() || n.name.size() >= MMS::NAME_SIZE) {
            m_nodes.clear();
            return kLayoutFail;
        }
        n.depth = static_cast<std::uint32_t>(depth);
        n.arraySize = static_cast<std::uint32_t>(arraySize);
        if (isParameter) {
            n.type = static_cast<std::uint32_t>(std::strtoul(f[4].c_str(), &stop, 10));
            if (stop == nullptr || *stop != '\0') {
                m_nodes.clear();
                return kLayoutFail;
            }
            n.minimum = f[5];
            n.maximum = f[6];
            n.defaultValue = f[7];
        }
        // A parameter has no children: the next node is never deeper.
        previousDepth = n.collection ? n.depth : n.depth - 1;
        m_nodes.push_back(n);
    }
    if (header || m_nodes.empty()) {
        m_nodes.clear();
        return kLayoutFail;
    }
    return 0;
}

bool MemoryLayout::describesImage(const std::uint8_t* image, std::uint32_t size) const
{
    MMS::ImageHeader header;
    std::uint32_t order = 0;
    if (image == nullptr || hlib_failed(MMS::readImageHeader(&header, &order, image, size)) ||
        std::uint64_t(MMS::IMAGE_HEADER_SIZE) + header.tagSize > size) {
        return false;
    }
    std::size_t pos = 0;
    return layoutMatchTags(image + MMS::IMAGE_HEADER_SIZE, header.tagSize, 0, 0, order != 0, m_nodes, &pos) &&
           pos == m_nodes.size();
}

std::map<std::string, const MemoryLayout::Node*> MemoryLayout::byPath() const
{
    std::map<std::string, const Node*> out;
    std::vector<std::string> names;
    for (const Node& n : m_nodes) {
        names.resize(n.depth - 1);
        names.push_back(n.name);
        if (!n.collection) {
            out[layoutPath(names)] = &n;
        }
    }
    return out;
}

std::uint32_t fitImageToLayout(std::uint8_t* image, std::uint32_t size, const MemoryLayout& written,
                               const MemoryLayout& current)
{
    // The parameters whose range (not their element type) changed.
    const std::map<std::string, const MemoryLayout::Node*> before = written.byPath();
    std::map<std::string, LayoutChange> changes;
    for (const auto& entry : current.byPath()) {
        const auto old = before.find(entry.first);
        if (old == before.end() || old->second->type != entry.second->type || !layoutIsNumber(entry.second->type)) {
            continue;
        }
        if (old->second->minimum != entry.second->minimum || old->second->maximum != entry.second->maximum) {
            changes[entry.first] = LayoutChange{old->second, entry.second};
        }
    }
    if (changes.empty()) {
        return 0;
    }
    const LayoutVisitor visit = [&changes](const std::string& path, const MMS::ParameterTag& p, std::size_t,
                                           std::uint8_t* first, std::uint64_t room) -> std::uint32_t {
        const auto change = changes.find(path);
        if (change == changes.end()) {
            return 0;
        }
        const MemoryLayout::Node& now = *change->second.current;
        const MemoryLayout::Node& then = *change->second.written;
        // Only values whose tag gives them the layout's type, one value of
        // it per element: a tag that says otherwise (a string, a byte array,
        // another width) is left to the import's conversion.
        if (MMS::typeFromClass(p.typeClass, p.elementSize) != then.type ||
            p.elementSize != layoutNumberWidth(then.type)) {
            return 0;
        }
        double low = 0.0;
        double high = 0.0;
        double oldLow = 0.0;
        double oldHigh = 0.0;
        double fallback = 0.0;
        const bool haveRange = layoutNumber(now.minimum, &low) && layoutNumber(now.maximum, &high);
        const bool oldRange = layoutNumber(then.minimum, &oldLow) && layoutNumber(then.maximum, &oldHigh);
        const bool haveDefault = layoutNumber(now.defaultValue, &fallback);
        std::uint32_t changed = 0;
        const std::uint32_t elements = haveRange ? layoutElementsIn(p, room) : 0;
        for (std::uint32_t k = 0; k < elements; ++k) {
            std::uint8_t* at = first + std::uint64_t(k) * p.elementSize;
            const double v = layoutReadNumber(at, p.elementSize, then.type);
            if (v >= low && v <= high) {
                continue;
            }
            // Held by the written range: the nearest value of the new one;
            // beyond any range: the default.
            const bool clamp = !oldRange || (v >= oldLow && v <= oldHigh) || !haveDefault;
            layoutWriteNumber(at, p.elementSize, then.type, clamp ? (v < low ? low : high) : fallback);
            ++changed;
        }
        return changed;
    };
    std::uint32_t changed = 0;
    return layoutVisitImage(image, size, 1, visit, &changed) ? changed : 0;
}

HResult fitImageToRanges(std::uint8_t* image, std::uint32_t size, MMS::IField* field, const char* rootName,
                         const std::uint32_t* ids, std::uint32_t count, FittedValues* fitted)
{
    FittedValues counted;
    if (fitted != nullptr) {
        *fitted = counted;
    }
    if (field == nullptr || (count > 0 && ids == nullptr) || count > MMS::MAX_LEVELS) {
        return kLayoutFail;
    }
    // The image's top collection is the root's, or the collection at ids;
    // an image of a whole array goes element by element into as many
    // elements as the field's array has.
    std::string top;
    std::uint32_t elements = 1;
    if (count > 0) {
        char text[512] = {};
        if (hlib_failed(field->buildPathText(text, sizeof(text), rootName, ids, count, false))) {
            return kLayoutFail;
        }
        top = text;
        std::uint32_t live = 0;
        if (hlib_succeeded(field->getArraySize(&live, rootName, ids, count)) && live > 1) {
            elements = live;
        }
    }
    // Each parameter is found in the field once (by its slot), however many
    // elements of its collections the image holds.
    struct Found {
        bool looked = false;  // resolved in the field yet
        bool known = false;
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t count = 0;
        // Values this parameter was found to hold as they are (the field's
        // check depends on the parameter and the value alone): most of an
        // image repeats a few values per parameter, element after element.
        std::uint32_t held[8] = {};
        std::uint32_t heldCount = 0;
        std::uint32_t nextHeld = 0;
        [[nodiscard]] bool holds(std::uint32_t raw) const
        {
            return std::find(held, held + heldCount, raw) != held + heldCount;
        }
        void keep(std::uint32_t raw)
        {
            held[nextHeld] = raw;
            nextHeld = (nextHeld + 1) % 8;
            heldCount = std::min(heldCount + 1, 8u);
        }
    };
    std::vector<Found> found;
    const LayoutVisitor visit = [&](const std::string& path, const MMS::ParameterTag& p, std::size_t slot,
                                    std::uint8_t* first, std::uint64_t room) -> std::uint32_t {
        // Numbers, one per element (a byte array is left as it is).
        const std::uint32_t type = MMS::typeFromClass(p.typeClass, p.elementSize);
        if (!layoutIsNumber(type) || p.elementSize != layoutNumberWidth(type)) {
            return 0;
        }
        if (slot >= found.size()) {
            found.resize(slot + 1);
        }
        Found& live = found[slot];
        if (!live.looked) {
            live.looked = true;
            const std::string whole = top.empty() ? path : top + "/" + path;
            std::uint32_t kind = 1;
            live.known =
                hlib_succeeded(field->resolvePath(live.ids, &live.count, MMS::MAX_LEVELS, rootName, whole.c_str(),
                                                  static_cast<std::uint32_t>(whole.size() + 1))) &&
                hlib_succeeded(field->getNodeKind(&kind, rootName, live.ids, live.count)) && kind != 0;
        }
        if (!live.known) {
            return 0;
        }
        std::uint32_t changed = 0;
        const std::uint32_t n = layoutElementsIn(p, room);
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint8_t* at = first + std::uint64_t(k) * p.elementSize;
            const std::uint32_t raw = layoutRawValue(at, p.elementSize);
            if (live.holds(raw)) {
                continue;
            }
            HVariant value;
            if (hlib_failed(MMS::readValue(&value, at, 0, type, p.elementSize))) {
                continue;
            }
            // The field's own check, as a write to it makes it.
            constexpr std::uint32_t kRefuseRange = MMS::ADJUST_REFUSE_ABOVE_MAX | MMS::ADJUST_REFUSE_BELOW_MIN;
            HVariant fitted = value;
            const bool notANumber = value.getType() == HVariant::Float && std::isnan(value.toFloat());
            if (!notANumber && field->adjustValue(&fitted, rootName, live.ids, live.count,
                                                  kRefuseRange | MMS::ADJUST_REFUSE_OFF_STEP) != MMS::MMS_E_RANGE) {
                live.keep(raw);
                continue;
            }
            fitted = value;
            const bool outOfRange =
                !notANumber && field->adjustValue(&fitted, rootName, live.ids, live.count, kRefuseRange) ==
                                   MMS::MMS_E_RANGE;
            // Brought where the field's write brings it: to the nearest end
            // of the range, or down onto the step; a number that is none to
            // the default.
            fitted = value;
            if (notANumber || hlib_failed(field->adjustValue(&fitted, rootName, live.ids, live.count, 0))) {
                if (hlib_failed(field->getDefault(&fitted, rootName, live.ids, live.count))) {
                    continue;
                }
            }
            // Kept only where the image's own type holds it as it is;
            // otherwise the import's conversion, which limits every value
            // it converts, brings it into range.
            std::uint8_t before[8] = {};
            std::memcpy(before, at, p.elementSize < sizeof(before) ? p.elementSize : sizeof(before));
            HVariant back;
            if (p.elementSize > sizeof(before) || hlib_failed(MMS::writeValue(at, 0, fitted, type, p.elementSize, 0)) ||
                hlib_failed(MMS::readValue(&back, at, 0, type, p.elementSize)) ||
                field->adjustValue(&back, rootName, live.ids, live.count, kRefuseRange) == MMS::MMS_E_RANGE) {
                if (p.elementSize <= sizeof(before)) {
                    std::memcpy(at, before, p.elementSize);
                }
            }
            if (notANumber) {
                ++counted.toDefault;
            } else if (outOfRange) {
                ++counted.toLimit;
            } else {
                ++counted.toStep;
            }
            ++changed;
        }
        return changed;
    };
    std::uint32_t changed = 0;
    if (!layoutVisitImage(image, size, elements, visit, &changed)) {
        return kLayoutFail;
    }
    if (fitted != nullptr) {
        *fitted = counted;
    }
    return 0;
}

namespace {

// "1 value <what>, set to its <to>" or "<n> values <whats>, set to their
// <tos>".
std::string layoutFittedText(std::uint32_t count, const char* what, const char* whats, const char* to,
                             const char* tos)
{
    return count == 1 ? std::string("1 value ") + what + ", set to its " + to
                      : std::to_string(count) + " values " + whats + ", set to their " + tos;
}

}  // namespace

void logValuesOutOfRange(const char* file, int line, const char* place, const std::string& subject,
                         const std::string& name, const std::string& source, const FittedValues& fitted)
{
    if (fitted.total() == 0) {
        return;
    }
    HlibNamedLine named;
    named.mark = "[W]";
    named.place = place;
    named.subject = subject;
    named.name = name;
    if (subject.empty() && name.empty()) {
        const std::size_t slash = source.rfind('/');
        named.name = slash == std::string::npos ? source : source.substr(slash + 1);
    }
    named.source = source;
    std::string tail;
    const auto add = [&tail](const std::string& part) { tail += tail.empty() ? part : "; " + part; };
    if (fitted.toLimit > 0) {
        add(layoutFittedText(fitted.toLimit, "out of range", "out of range", "limit", "limits"));
    }
    if (fitted.toDefault > 0) {
        add(layoutFittedText(fitted.toDefault, "not a number", "not numbers", "default", "defaults"));
    }
    if (fitted.toStep > 0) {
        add(layoutFittedText(fitted.toStep, "between steps", "between steps", "step", "steps"));
    }
    named.tail = tail;
    (void)hlib_logNamedLine(file, line, DBGC::DBGC_RING_OPERATION, named);
}

bool MBDFMMSLayoutBlock::isValid() const
{
    const std::uint8_t* header = getRawHeader();
    const std::size_t n = std::strlen(kLayoutBlockKind);
    if (std::memcmp(header, kLayoutBlockKind, n) != 0) {
        return false;
    }
    for (std::size_t i = n; i < 12; ++i) {
        if (header[i] != 0) {
            return false;
        }
    }
    return getBodySize(false) != 0;
}

HResult MBDFMMSLayoutBlock::initFromLayout(const char* subName, const MemoryLayout& layout)
{
    clear();
    setKind(kLayoutBlockKind);
    setSubName(subName != nullptr ? subName : "");
    if (layout.empty()) {
        return 0x80000001u;
    }
    const std::string text = layout.toText();
    return hlib_failed(setBody(text.data(), static_cast<std::uint32_t>(text.size()))) ? 0x80000001u : 0;
}

bool isLayoutBlock(const FILECACHE::MBDFAbstractBlock& block)
{
    return block.getKind() == kLayoutBlockKind;
}

HResult registerLayoutBlockFactory()
{
    static FILECACHE::MBDFBlockFactory<MBDFMMSLayoutBlock> factory;
    (void)FILECACHE::MBDF::registerBlockFactory(kLayoutBlockKind, &factory);
    return 0;
}

}  // namespace MMSFUNC
