// libFuzzer target over the scene list model and the scene labels. The
// input describes a stand-in bank: per slot a number text, a title and a
// comment as they may come from a foreign or damaged scene file, values of
// any type for the protection, fade time and fade on, which reads fail and
// a date; update must still give exactly the bank's 100 rows with their own
// labels, states 0 to 2, fade times held to 0..60000 ms with texts that say
// so, and a handle behind every stored row; sorting by any column keeps the
// rows. The rest of the input is a label as it comes from memory, which the
// label tests must class consistently. Anything else aborts.
#include "Service/SceneItemCacheList.h"
#include "Service/tests/scene_list_stand_in.h"
#include "fuzz_bytes.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HVariant fslValue(FuzzBytes& in)
{
    const std::uint8_t type = in.byte() % 4;
    const std::uint32_t w = in.word();
    switch (type) {
    case 0:
        return HVariant(static_cast<std::int32_t>(w));
    case 1:
        return HVariant(w);
    case 2: {
        char text[16];
        (void)std::snprintf(text, sizeof text, "%u", w);
        return HVariant(text, 16);
    }
    default:
        return HVariant();
    }
}

void fslCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "scene list fuzz: %s\n", what);
        std::abort();
    }
}

void fslCheckRows(ZORVAN::SceneItemCacheList& model, std::int32_t bank)
{
    fslCheck(model.rows.size() == 100, "row count");
    for (const ZORVAN::SceneItemCache& r : model.rows) {
        const char* label = r.numberLabel.toString();
        fslCheck(label != nullptr && std::strlen(label) == 3 && label[0] == (bank == 0 ? 'A' : 'B'), "label");
        fslCheck(r.state >= 0 && r.state <= 2, "state");
        fslCheck(r.fadeTimeMs <= ZORVAN::SceneItemCacheList::kMaxFadeTimeMs, "fade time range");
        fslCheck(r.state == 0 || r.handle.isValid(), "stored row without handle");
        if (r.fadeTimeText.toString() != nullptr) {
            const QByteArray expected =
                ZORVAN::SceneItemCacheList::formatFadeTime(r.fadeTimeMs / 1000.0, 1);
            fslCheck(expected == QByteArray(r.fadeTimeText.toString()), "fade text");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    SceneTest::StandInSceneList list;
    const std::int32_t bank = in.byte() & 1;
    const int slots = in.byte() % 24;
    for (int i = 0; i < slots && !in.empty(); ++i) {
        const std::string number = in.countedText(6);
        const std::string title = in.countedText(40);
        const std::string comment = in.countedText(40);
        SceneTest::StandInSceneList::Slot& s = list.add(number, title.c_str(), 0, 0, 0, comment.c_str());
        s.values["Info/Protect"] = fslValue(in);
        s.values["Fading/FadeTime"] = fslValue(in);
        s.values["Fading/On"] = fslValue(in);
        const std::uint8_t failing = in.byte();
        const char* keys[] = {"Info/Title", "Info/Comment", "Info/Protect", "Fading/FadeTime", "Fading/On"};
        for (int k = 0; k < 5; ++k) {
            if ((failing >> k) & 1) {
                s.failing.emplace_back(keys[k]);
            }
        }
        s.dateFails = ((failing >> 5) & 1) != 0;
        s.date = FILECACHE::DateTime{static_cast<std::uint16_t>(in.word()), in.byte(), in.byte(),
                                     in.byte(),                            in.byte(), in.byte()};
        s.present = ((failing >> 6) & 1) == 0;
    }
    SceneTest::StandInSceneModel model(&list);
    model.bank = bank;
    (void)model.setDateFormat(in.byte() % 4);
    (void)model.setTimeFormat(in.byte() % 2);
    MMSFUNC::ListItemHandle fresh;
    const std::string current = in.countedText(6);
    fslCheck(model.update(&fresh, current.c_str()) == 0, "update failed");
    fslCheckRows(model, bank);
    (void)model.update(&fresh, nullptr);
    fslCheck(!fresh.isValid(), "a second update reports a new item");
    for (std::int32_t column = -1; column <= 6; ++column) {
        (void)model.pushSortKey(column, (in.byte() & 1) != 0);
        (void)model.sort();
        fslCheckRows(model, bank);
    }

    // The label tests, on what is left.
    const QByteArray label = QByteArray::fromStdString(in.rest());
    const bool a = ZORVAN::SceneItemCacheList::labelBelongsToBank(0, label);
    const bool b = ZORVAN::SceneItemCacheList::labelBelongsToBank(1, label);
    bool ok = false;
    const std::int32_t of = ZORVAN::SceneItemCacheList::bankOfLabel(label, &ok);
    fslCheck(ok == (a || b), "bankOfLabel ok");
    fslCheck(!ok || of == (a ? 0 : 1), "bankOfLabel bank");
    fslCheck(!ZORVAN::SceneItemCacheList::labelBelongsToBank(2, label), "bank 2");
    const HVariant asVariant(label.constData(), label.size() + 1);
    // No list is open here: every label answers none.
    fslCheck(ZORVAN::SceneItemCacheList::sceneListForLabel(asVariant) == nullptr, "a list without lists");
    return 0;
}
