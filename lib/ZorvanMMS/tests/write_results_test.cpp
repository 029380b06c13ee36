// What single parameter writes on the QZ6's linked fields leave behind, paired
// and unpaired, over several parameter kinds (levels, switches, sends with two
// indices, gains, texts, relations): the write's result, every value that
// changed (an image digest per field and the values the widest task sees
// dirty), the elements each of five tasks sees dirty (tasks refusing link or
// import changes, and one left out as the writer's origin), the change
// notices and the element ordinals told to the order notifier. The records
// are checked in (data/write_results.txt, and data/write_results_sends.txt
// for sends to mix and matrix pairs); a difference prints the whole record of
// the run.
#include "links_test_support.h"

#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Entry k belongs to task key k + 1. Keys 1 and 5 share mask 0, so a difference between their
// lists comes from key 5 being the writer's origin and not from the mask.
constexpr std::uint32_t kWriteTaskMasks[5] = {0, 1, 2, 3, 0};  // keys 1..5
constexpr std::uint32_t kWriteOriginKey = 5;

// Turns each notice into one line of text with the include flag, the origin and the keys in the
// order the notice yields them.
class WriteNoticeLog : public MMS::IEventFlagTrigger {
public:
    HResult raise(bool includeOrigin, std::uint32_t originKey, const MMS::NotifyInfo& notice) override
    {
        // nextTaskKey advances the notice it is given, so the walk runs on a copy and the const
        // argument stays as it came.
        MMS::NotifyInfo walk = notice;
        text += "  notice include=" + std::to_string(includeOrigin ? 1 : 0) + " origin=" + std::to_string(originKey) +
                " keys=";
        for (const MMS::TaskKeyRecord* r = MMS::nextTaskKey(&walk); r != nullptr; r = MMS::nextTaskKey(&walk)) {
            text += std::to_string(r->key) + ",";
        }
        text += "\n";
        return 0;
    }
    std::string text;
};

// Logs the ordinals in the order they are told. The object is a local of writeRecordOf, so release
// has nothing to free.
class WriteOrderLog : public MMS::ISetOrderNotify {
public:
    void release() override {}
    HResult notify(std::uint32_t ordinal) override
    {
        text += "  order " + std::to_string(ordinal) + "\n";
        return 0;
    }
    std::string text;
};

// The tables fill this by position, so the order of the fields matters. The second pair comes last
// and has defaults, so rows with one pair or none can leave it out.
struct WriteCase {
    const char* name;
    const char* pairPath;  // relation written to 128 on pairChannel first, or null
    std::uint32_t pairChannel;
    const char* path;
    // Indices a row leaves out become zero: {10, 0} is stored as 10, 0, 0, 0. The first one is
    // also taken as the channel number when the collection flags are printed.
    std::uint32_t indices[4];
    std::int32_t value;
    const char* text;  // a string value instead of `value` when set
    const char* secondPairPath = nullptr;  // a second relation written to 128 on secondPairChannel, or null
    std::uint32_t secondPairChannel = 0;
};

// The records are joined in row order and compared as one text, so adding, moving or renaming a
// row changes what the data file must hold.
const WriteCase kWriteCases[] = {
    {"input fader level, unpaired", nullptr, 0, "InputChannel/Fader/Level", {10, 0}, -1234, nullptr},
    {"input fader level, paired", "InputChannel/Signal/Relation", 10, "InputChannel/Fader/Level", {10, 0}, -1234,
     nullptr},
    {"input fader level, paired, right side", "InputChannel/Signal/Relation", 10, "InputChannel/Fader/Level", {11, 0},
     -777, nullptr},
    {"input fader switch, unpaired", nullptr, 0, "InputChannel/Fader/On", {10, 0}, 0, nullptr},
    {"input fader switch, paired", "InputChannel/Signal/Relation", 10, "InputChannel/Fader/On", {10, 0}, 0, nullptr},
    {"input send level, unpaired", nullptr, 0, "InputChannel/ToMix/Level", {10, 3}, -500, nullptr},
    {"input send level, paired", "InputChannel/Signal/Relation", 10, "InputChannel/ToMix/Level", {10, 3}, -500,
     nullptr},
    {"input send pan, paired", "InputChannel/Signal/Relation", 10, "InputChannel/ToMix/Pan", {10, 2}, 20, nullptr},
    {"input send to a mix pair", "Mix/Signal/Relation", 2, "InputChannel/ToMix/Level", {2, 2}, -300, nullptr},
    {"input gain, unpaired", nullptr, 0, "InputChannel/Input/Gain", {10, 0}, 1200, nullptr},
    {"input gain, paired", "InputChannel/Signal/Relation", 10, "InputChannel/Input/Gain", {10, 0}, 1200, nullptr},
    {"input name, unpaired", nullptr, 0, "InputChannel/Label/Name", {10, 0}, 0, "Vox"},
    {"input name, paired", "InputChannel/Signal/Relation", 10, "InputChannel/Label/Name", {10, 0}, 0, "Vox"},
    {"input eq band gain, paired", "InputChannel/Signal/Relation", 10, "InputChannel/PEQ/Bank/Band/Gain", {10, 0, 0, 1},
     300, nullptr},
    {"input stereo pan, paired", "InputChannel/Signal/Relation", 10, "InputChannel/ToStereo/Pan", {10, 0}, -20,
     nullptr},
    {"input pairing", nullptr, 0, "InputChannel/Signal/Relation", {10, 0}, 128, nullptr},
    {"input unpairing", "InputChannel/Signal/Relation", 10, "InputChannel/Signal/Relation", {10, 0}, 0, nullptr},
    {"mix fader level, unpaired", nullptr, 0, "Mix/Fader/Level", {2, 0}, -800, nullptr},
    {"mix fader level, paired", "Mix/Signal/Relation", 2, "Mix/Fader/Level", {2, 0}, -800, nullptr},
    {"stereo-in fader level", nullptr, 0, "StInChannel/Fader/Level", {1, 0}, -900, nullptr},
    {"group fader switch", nullptr, 0, "Group/Fader/On", {4, 0}, 0, nullptr},
};

// Sends of paired and unpaired channels to mix, stereo mix and matrix pairs
// (the partner's sends to both mixes or matrices follow), and the gain of a
// stereo input; kept in data/write_results_sends.txt.
const WriteCase kSendCases[] = {
    {"input send to a mix pair from a paired channel", "InputChannel/Signal/Relation", 10, "InputChannel/ToMix/Level",
     {10, 2}, -300, nullptr, "Mix/Signal/Relation", 2},
    {"input send switch to a mix pair from a paired channel", "InputChannel/Signal/Relation", 10,
     "InputChannel/ToMix/On", {10, 3}, 0, nullptr, "Mix/Signal/Relation", 2},
    {"input send to a stereo mix pair, unpaired", nullptr, 0, "InputChannel/ToStMix/Level", {10, 4}, -400, nullptr},
    {"input send to a stereo mix pair, paired", "InputChannel/Signal/Relation", 10, "InputChannel/ToStMix/Level",
     {11, 5}, -450, nullptr},
    {"mix send to a matrix pair, unpaired mix", "Matrix/Signal/Relation", 0, "Mix/ToMatrix/Level", {2, 0}, -700,
     nullptr},
    {"mix send to a matrix pair, paired mix", "Matrix/Signal/Relation", 0, "Mix/ToMatrix/Level", {2, 1}, -650,
     nullptr, "Mix/Signal/Relation", 2},
    {"mix send pan to a matrix pair, paired mix", "Matrix/Signal/Relation", 2, "Mix/ToMatrix/Pan", {3, 2}, 30,
     nullptr, "Mix/Signal/Relation", 2},
    {"mix send switch to an unpaired matrix, paired mix", "Mix/Signal/Relation", 2, "Mix/ToMatrix/On", {2, 1}, 0,
     nullptr},
    {"stereo-in gain", nullptr, 0, "StInChannel/Input/Gain", {2, 0}, 600, nullptr},
};

// Reduces the whole field image to one number, so that a changed value shows in the record even
// where no task sees it dirty. It tells that something differs, not what. A failed or empty export
// gives 0.
std::uint32_t writeImageDigest(MMS::Field* field)
{
    std::uint32_t size = 0;
    if (hlib_failed(field->getFieldImageSize(&size)) || size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    // A fixed byte order keeps the digest the same whatever the byte order of the host.
    if (hlib_failed(field->exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_LITTLE))) {
        return 0;
    }
    // This is 32-bit FNV-1a: xor the byte in, then multiply, with the unsigned product wrapping.
    // Changing either constant or the order of the two steps changes every digest in the records.
    std::uint32_t h = 2166136261u;
    for (std::uint32_t i = 0; i < written; ++i) {
        h = (h ^ image[i]) * 16777619u;
    }
    return h;
}

// Every parameter element task `key` sees dirty in the field, in order, with
// its value for the widest task; the flags are left as they are.
std::string writeDirtyList(MMS::Field* field, const char* root, std::uint32_t key, bool withValues)
{
    std::string out;
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    std::uint32_t count = 0;
    bool first = true;
    // Bounds the walk to 4000 elements, so a search that keeps finding something cannot hang the
    // test; a longer list would be cut there.
    for (int guard = 0; guard < 4000; ++guard) {
        // findNextDirty writes the found position into ids and indices, so the position to
        // continue from is passed as separate copies. The first call passes null and a count of 0
        // to start from the beginning.
        std::uint32_t startIds[MMS::MAX_LEVELS] = {};
        std::uint32_t startIndices[MMS::MAX_LEVELS] = {};
        std::copy(ids, ids + MMS::MAX_LEVELS, startIds);
        std::copy(indices, indices + MMS::MAX_LEVELS, startIndices);
        const HResult r = field->findNextDirty(ids, indices, &count, MMS::MAX_LEVELS, root,
                                               first ? nullptr : startIds, first ? nullptr : startIndices,
                                               first ? 0 : count, false, key);
        first = false;
        // Any other result ends the list, a failure as well as the end of the dirty elements.
        if (r != MMS::MMS_R_FOUND) {
            break;
        }
        char path[256] = {};
        (void)field->buildPathText(path, sizeof(path), root, ids, count, false);
        // An entry reads like path[10,0]=-1234; a text value is put in quotes, as in ="Vox".
        // Without values the entry ends at the bracket.
        out += std::string(" ") + path + "[";
        for (std::uint32_t l = 0; l < count; ++l) {
            out += (l > 0 ? "," : "") + std::to_string(indices[l]);
        }
        out += "]";
        if (withValues) {
            HVariant v;
            (void)field->getValue(&v, nullptr, root, ids, indices, count, false, 0);
            const char* text = v.toString();
            out += "=" + (text != nullptr ? std::string("\"") + text + "\"" : std::to_string(v.toInt()));
        }
    }
    return out;
}

// Runs one case on a memory of its own, so no case depends on an earlier one. The order counts:
// tasks are added and pairs made first, then the traces of that setup are cleared, and only then
// comes the write whose effects are recorded.
std::string writeRecordOf(const WriteCase& c)
{
    // Both logs are declared before the memory, which is given pointers to them, so they are
    // destroyed after it.
    WriteNoticeLog notices;
    WriteOrderLog orders;
    linkstest::Memory m({}, "QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, &notices);
    std::ostringstream s;
    s << "case " << c.name << "\n";
    if (hlib_failed(m.loadResult | m.startResult | m.buildResult)) {
        s << "  memory not built\n";
        return s.str();
    }
    for (std::uint32_t index : linkstest::Memory::kLinked) {
        for (std::uint32_t k = 0; k < 5; ++k) {
            (void)m.field(index)->addTask(kWriteTaskMasks[k], k + 1, 1, false);
        }
    }
    // The relation is set by a write before anything is recorded. Its result goes into the record
    // too, so a pairing that starts to fail is not mistaken for an unpaired write.
    if (c.pairPath != nullptr) {
        const HResult pr = m.mix(c.pairPath, HVariant(std::int32_t(128)), {c.pairChannel});
        s << "  pairing result " << std::hex << pr << std::dec << "\n";
    }
    if (c.secondPairPath != nullptr) {
        const HResult pr = m.mix(c.secondPairPath, HVariant(std::int32_t(128)), {c.secondPairChannel});
        s << "  second pairing result " << std::hex << pr << std::dec << "\n";
    }
    // Pairing marks elements dirty as well. Without this pass over every linked field and all five
    // keys, the lists below would mix those marks with the ones of the write.
    for (std::uint32_t index : linkstest::Memory::kLinked) {
        for (std::uint32_t key = 1; key <= 5; ++key) {
            (void)m.field(index)->clearAllDirty(m.root(index), key);
        }
    }
    (void)m.field(0)->setOrderNotifier("Mixing", &orders);
    // Drops the notices raised by the setup. The order log needs no such step, because it was
    // attached only after the pairing.
    notices.text.clear();
    // Five indices are passed whatever the depth of the path; the fifth is zero in every case.
    const std::uint32_t idx[5] = {c.indices[0], c.indices[1], c.indices[2], c.indices[3], 0};
    // A text takes precedence, and the row's number is then ignored.
    const HVariant value = c.text != nullptr ? HVariant(c.text, 64) : HVariant(c.value);
    const auto pathLen = static_cast<std::uint32_t>(std::strlen(c.path));
    const HResult r =
        m.field(0)->setValueByPath(value, "Mixing", c.path, pathLen, idx, 5, 1, false, 0, kWriteOriginKey, nullptr);
    s << "  result " << std::hex << r << std::dec << "\n";
    // The write goes to field 0, but links can carry it into other fields, so each linked field is
    // recorded.
    for (std::uint32_t index : linkstest::Memory::kLinked) {
        MMS::Field* f = m.field(index);
        const char* root = m.root(index);
        s << "  field " << root << " image " << std::hex << writeImageDigest(f) << std::dec << "\n";
        for (std::uint32_t key = 1; key <= 5; ++key) {
            // Values are read from the field and do not depend on the task, so printing them for
            // key 1 alone is enough. A task that sees nothing dirty gets no line.
            const std::string list = writeDirtyList(f, root, key, key == 1);
            if (!list.empty()) {
                s << "   task " << key << ":" << list << "\n";
            }
        }
        if (index == 0) {
            // The channel elements (collection flags) of the written channel
            // and its neighbours.
            std::uint32_t top[MMS::MAX_LEVELS] = {};
            std::uint32_t depth = 0;
            const std::string p(c.path);
            // Takes the collection name, "InputChannel" from "InputChannel/Fader/Level". A path
            // without a slash would be used whole.
            const std::string first = p.substr(0, p.find('/'));
            if (hlib_succeeded(f->resolvePath(top, &depth, MMS::MAX_LEVELS, "Mixing", first.c_str(),
                                              static_cast<std::uint32_t>(first.size())))) {
                // A partner is a direct neighbour, so one channel to each side covers both
                // directions: 10 gives 9, 10 and 11. For channel 0 the lower bound stays at 0,
                // since subtracting 1 would wrap the unsigned number.
                for (std::uint32_t ch = c.indices[0] > 0 ? c.indices[0] - 1 : 0; ch <= c.indices[0] + 1; ++ch) {
                    s << "   channel " << ch << " flags:";
                    for (std::uint32_t key = 1; key <= 5; ++key) {
                        bool dirty = false;
                        // A single index with depth 1 addresses the channel element itself and not
                        // a parameter below it.
                        const std::uint32_t ci[1] = {ch};
                        (void)f->testDirty(&dirty, "Mixing", top, ci, 1, false, key);
                        s << (dirty ? " 1" : " 0");
                    }
                    s << "\n";
                }
            }
        }
    }
    // The two logs are appended one after the other, so the record keeps the order within each but
    // not how notices and ordinals interleaved.
    s << notices.text << orders.text;
    return s.str();
}

// Taking the array by reference lets N come from the table, so the loop covers rows added later.
template <std::size_t N>
void writeExpectRecord(const WriteCase (&cases)[N], const char* name)
{
    // All cases run before the file is opened, so the text of this run can be printed even when
    // there is no record to compare with.
    std::string actual;
    for (const WriteCase& c : cases) {
        actual += writeRecordOf(c);
    }
    const std::string file = zvSourceDir() + "/lib/ZorvanMMS/tests/data/" + name;
    // Binary mode keeps line ends as stored, and the comparison is exact to the byte.
    std::ifstream in(file, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    // Reading through rdbuf leaves the state of the stream alone, so good() still tells whether
    // the file opened. An empty file passes here and fails in the comparison below.
    ASSERT_TRUE(in.good() || !expected.str().empty()) << "no record at " << file << "; this run:\n" << actual;
    if (expected.str() != actual) {
        // Line by line, so that the first difference is easy to find.
        std::istringstream a(actual);
        std::istringstream e(expected.str());
        std::string la;
        std::string le;
        int line = 1;
        // Walks the expected lines. If the run is shorter, the missing line shows as <end>; if it
        // only has extra lines at the end, the loop finds no difference and the dump after it
        // reports the failure.
        while (std::getline(e, le)) {
            if (!std::getline(a, la)) {
                la = "<end>";
            }
            if (la != le) {
                ADD_FAILURE() << "line " << line << "\n expected: " << le << "\n actual:   " << la;
                break;
            }
            ++line;
        }
        // ADD_FAILURE does not stop the test, so the whole run is printed after the first
        // differing line.
        ADD_FAILURE() << "this run:\n" << actual;
    }
}

TEST(WriteResults, MatchTheRecordForPairedAndUnpairedWritesOfEveryKind)
{
    writeExpectRecord(kWriteCases, "write_results.txt");
}

// Rows here can pair both ends of a send: with inputs 10 and 11 and mixes 2 and 3 paired, one
// write to {10, 2} concerns four sends.
TEST(WriteResults, MatchTheRecordForSendsToPairedMixesAndMatrices)
{
    writeExpectRecord(kSendCases, "write_results_sends.txt");
}

}  // namespace
