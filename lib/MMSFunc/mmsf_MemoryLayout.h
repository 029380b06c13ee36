#pragma once

#include "fcache_MBDFAbstractBlock.h"
#include "hlib_result.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace MMS {
class IField;
}

// The layout of the memory that a file holds an image of: every collection
// and parameter of the root in the order of the image (a collection's
// parameters, then its sub-collections, depth first), with names, array
// sizes, parameter types and value ranges. Backups and projects carry it
// beside each "#MMS FIELD" block, in a "#MMS LAYOUT" block of the same
// sub-name that readers without it skip (the container keeps a block of an
// unknown kind as a plain block, and the readers look only at the kinds they
// know), so the bytes of the blocks that were there before are unchanged.
//
// A file written with another layout (the definitions changed: a parameter
// inserted, a range or type changed) is read by parameter name and index -
// the image's own tags name every collection and parameter, and the import
// matches them by name - and the values that the new layout no longer holds
// are brought back into range first (fitImageToLayout). A layout block that cannot be
// read, or that does not describe the image beside it, makes the file
// unreadable: it is refused, never applied by position.
//
// Body (text, UTF-8): "QZLAYOUT 1\n", then one line per node, fields
// separated by tabs:
//   C <depth> <name> <array size>
//   P <depth> <name> <array size> <type> <minimum> <maximum> <default>
// depth counts from 1 below the root; types are the memory's type codes;
// values are decimal (real: shortest form; string: its maximum length and
// default text with "\t", "\n" and "\\" escaped).
namespace MMSFUNC {

constexpr const char* kLayoutBlockKind = "#MMS LAYOUT";

class MemoryLayout {
public:
    struct Node {
        bool collection = false;
        std::uint32_t depth = 0;
        std::string name;
        std::uint32_t arraySize = 0;
        std::uint32_t type = 0;
        std::string minimum;
        std::string maximum;
        std::string defaultValue;
        // The line without the depth, to compare nodes.
        [[nodiscard]] std::string text() const;
    };

    // The layout of the field's root (null: the first root) as it runs now.
    [[nodiscard]] HResult describe(MMS::IField* field, const char* rootName);
    // Reads a body; 0x80000000 (and an empty layout) when it is not one.
    [[nodiscard]] HResult parse(const std::uint8_t* bytes, std::uint64_t size);
    [[nodiscard]] std::string toText() const;
    [[nodiscard]] const std::vector<Node>& nodes() const { return m_nodes; }
    [[nodiscard]] bool empty() const { return m_nodes.empty(); }
    bool operator==(const MemoryLayout& other) const { return toText() == other.toText(); }
    bool operator!=(const MemoryLayout& other) const { return !(*this == other); }

    // True when the root image's own tags list exactly these collections and
    // parameters (names, array sizes, order).
    [[nodiscard]] bool describesImage(const std::uint8_t* image, std::uint32_t size) const;

    // The parameters by their path ("Collection/Sub/Parameter").
    [[nodiscard]] std::map<std::string, const Node*> byPath() const;

private:
    std::vector<Node> m_nodes;
};

// The layout text (MemoryLayout::toText) of a field's first root as it runs
// now; empty when it cannot be described.
[[nodiscard]] std::string liveLayoutText(MMS::IField* field);

// While one lives, liveLayoutText describes each field once on the thread
// that made it and answers the same text after: for a batch of files checked
// one after the other against live fields that stay as they are meanwhile
// (a store of many scenes into a bank). Nested batches share the outermost.
class LiveLayoutBatch {
public:
    LiveLayoutBatch();
    ~LiveLayoutBatch();
    LiveLayoutBatch(const LiveLayoutBatch&) = delete;
    LiveLayoutBatch& operator=(const LiveLayoutBatch&) = delete;

private:
    friend std::string liveLayoutText(MMS::IField* field);
    bool m_outermost = false;
    std::map<const MMS::IField*, std::string> m_texts;
};

// True when a root image (or a collection's) holds together as the memory
// writes one, whatever memory reads it: its header's sizes lie in the image,
// its tags pass the import's own check (MMS::validateTagBlock), and they lay
// every parameter and sub-collection inside its element, none over another's
// bytes, every collection's elements holding bytes (as fitImageToRanges
// walks them), and the top element that the import reads of a top that
// declares none lying in the data. An image in the other byte order than
// this host's is read as such, its top collection at the start of the data
// with one element or more (the import reads it there, the conversion to
// this host's order turns it where its tag says). Tells a damaged image the
// same way on every model.
[[nodiscard]] bool imageHoldsTogether(const std::uint8_t* image, std::uint32_t size);

// Before an image written with the layout `written` is imported into memory
// of the layout `current`: every value of a parameter whose range changed
// (its type the same) that the current range does not hold is fitted in the
// image - clamped to the range when the written range held it, else set to
// the current default - so that the import, which matches every parameter by
// name, takes it. A parameter whose type changed is converted by the import,
// which leaves a value it cannot hold at its default, as is one whose tag in
// the image does not give it the layout's type. An image in the other byte
// order than this host's is fitted the same way, in its own order. Answers
// the number of values fitted (0, the image unchanged, when its tags cannot
// be walked, as fitImageToRanges tells).
std::uint32_t fitImageToLayout(std::uint8_t* image, std::uint32_t size, const MemoryLayout& written,
                               const MemoryLayout& current);

// The values of an image that an import brings to what their parameters
// can hold, by what it does with them.
struct FittedValues {
    std::uint32_t toLimit = 0;    // outside the range: to its nearer end
    std::uint32_t toDefault = 0;  // no number: to the default
    std::uint32_t toStep = 0;     // between two steps of the parameter: onto the step
    [[nodiscard]] std::uint32_t total() const { return toLimit + toDefault + toStep; }
    FittedValues& operator+=(const FittedValues& other)
    {
        toLimit += other.toLimit;
        toDefault += other.toDefault;
        toStep += other.toStep;
        return *this;
    }
};

// Before an image is imported into field (as every import does it, see
// FieldData::apply): every value that its parameter in field cannot hold - a
// damaged or hand-edited file's - is brought to what it can hold in the
// image, as the field brings a value written to it (its own rule,
// MMS::IField::adjustValue): one above the maximum to the maximum, one below
// the minimum to the minimum, one between two steps onto the step; a float
// that is no number to the default. The image is of the root rootName (null:
// the first), whole when count is 0, else of the collection at ids[0..count)
// (its top collection that collection's; of a whole array, the elements that
// the import takes), and its parameters are found in field by name, as the
// import finds them. Strings, bits, byte arrays and parameters that field
// has not are left as they are. An image in the other byte order than this
// host's is fitted the same way: its values are read as the import reads
// them once it has converted the image, and written back in the image's own
// order. A value that the image's own type cannot hold once fitted is left
// for the import's conversion, which limits every value it converts.
// *fitted (may be null) counts the values, by what was done.
// The work is bounded by the image's size, whatever counts its tags
// declare: an element whose bytes lie past the data is not walked, nor what
// it holds. 0x80000000, with the image unchanged, when its tags cannot be
// walked: unreadable, an element that does not lie in the data, a parameter
// or collection laid outside its element or over another's bytes, or a
// collection of elements that hold no byte (the memory writes no such image;
// the import must refuse it), whichever byte order the image is in; in the
// other order, also a top collection that does not start the data or
// declares no element (the import would read bytes its conversion did not
// turn).
[[nodiscard]] HResult fitImageToRanges(std::uint8_t* image, std::uint32_t size, MMS::IField* field,
                                       const char* rootName, const std::uint32_t* ids, std::uint32_t count,
                                       FittedValues* fitted);

// Tells, in one warning line of the operation log, that an imported file
// held values its parameters cannot hold, which the import brought to what
// they can (hlib_logNamedLine), by what it did, the kinds it did not left
// out:
//   "[W] <place> - <subject> "<name>" from "<source>": 3 values out of range, set to their limits;
//    1 value not a number, set to its default; 2 values between steps, set to their steps"
// subject and name say what the user knows the file as (a scene's number
// and title; an empty subject: the name alone; both empty: the source's last
// name), source is the file's whole path. file and line are the caller's
// (the console line shows them). Nothing when fitted counts none.
void logValuesOutOfRange(const char* file, int line, const char* place, const std::string& subject,
                         const std::string& name, const std::string& source, const FittedValues& fitted);

// The container block that carries a layout (kind area 12 bytes, sub-name =
// the field's short name).
class MBDFMMSLayoutBlock : public FILECACHE::MBDFAbstractBlock {
public:
    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] int getKindLength() const override { return 12; }
    [[nodiscard]] HResult initFromLayout(const char* subName, const MemoryLayout& layout);
};

[[nodiscard]] bool isLayoutBlock(const FILECACHE::MBDFAbstractBlock& block);
HResult registerLayoutBlockFactory();

}  // namespace MMSFUNC
