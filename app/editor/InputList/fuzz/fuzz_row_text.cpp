// libFuzzer target over the input list's clipboard row text: any bytes as
// one line, applied by the three pastes (whole row, stereo partner, linked
// partner) to a row of the input, output or DCA table on QZ6 memory. The
// first byte picks the table and the paste, the second the row; the rest is
// the line, decoded as UTF-8 as the clipboard's text is. After each paste
// the row's memory may hold only a colour of the nine, an icon of the 56
// stored values (or none), a name of at most 8 bytes of ISO 8859-1 text, a
// source 0-2 and switches of 0 or 1. Anything else aborts.
#include "inputlist_scratch_memory.h"

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"

#include "ZorvanIcons.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void frtCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "row text fuzz: %s\n", what);
        std::abort();
    }
}

struct FrtTables {
    FrtTables()
    {
        memory = std::make_unique<InputListScratch::Memory>("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
        frtCheck(memory->result == 0 && PEEL::PeelParameterFacade::instance().start() == 0, "QZ6 memory");
        models[0] = std::make_unique<ZORVAN::ZorvanEditorInputListInputModel>();
        models[1] = std::make_unique<ZORVAN::ZorvanEditorInputListOutputModel>();
        models[2] = std::make_unique<ZORVAN::ZorvanEditorInputListDCAModel>();
    }
    ~FrtTables()
    {
        for (auto& model : models) {
            model.reset();
        }
        PEEL::PeelParameterFacade::instance().stop();
        memory.reset();
    }
    FrtTables(const FrtTables&) = delete;
    FrtTables& operator=(const FrtTables&) = delete;
    std::unique_ptr<InputListScratch::Memory> memory;
    std::unique_ptr<ZORVAN::ZorvanEditorInputListModel> models[3];
};

void frtCheckRow(const ZORVAN::ZorvanEditorInputListModel::ChannelRow& row)
{
    const QByteArray colour = row.color.getString();
    frtCheck(ZORVAN::ZorvanEditorInputListModel::colorIndexOf(QString::fromUtf8(colour)) >= 0, "colour");
    const QByteArray icon = row.icon.getString();
    frtCheck(icon.isEmpty() || ZORVAN::channelIconNames().contains(QString::fromUtf8(icon)), "icon");
    const QByteArray name = row.name.getString();
    const QString text = QString::fromUtf8(name);
    frtCheck(name.size() <= 8 && text.toUtf8() == name, "name bytes");
    for (const QChar c : text) {
        frtCheck(c.unicode() >= 0x20 && c.unicode() <= 0xFF && (c.unicode() < 0x7F || c.unicode() >= 0xA0),
                 "name character");
    }
    if (!row.patch.isEmpty()) {
        const std::int32_t patch = row.patch.getInt();
        frtCheck(patch >= 0 && patch <= 2, "patch");
    }
    for (const PEEL::ParameterAccessor* a : {&row.builtInPhantom, &row.slotPhantom, &row.hpf}) {
        frtCheck(a->isEmpty() || a->getInt() == 0 || a->getInt() == 1, "switch");
    }
    for (const PEEL::ParameterAccessor& a : row.dcaAssign) {
        frtCheck(a.getInt() == 0 || a.getInt() == 1, "DCA");
    }
}

FrtTables* g_frtTables = nullptr;

// The memory's tree keeps offsets, not pointers: it is released at exit, so
// that the leak check at the end does not take it for lost.
void frtRelease()
{
    delete g_frtTables;
    g_frtTables = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_frtTables = new FrtTables();
    (void)std::atexit(frtRelease);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FrtTables* tables = g_frtTables;
    if (tables == nullptr || size < 2) {
        return 0;
    }
    ZORVAN::ZorvanEditorInputListModel& model = *tables->models[data[0] % 3];
    const int paste = (data[0] / 3) % 3;
    const int row = data[1] % model.rowCount();
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));
    HResult r = 0;
    switch (paste) {
    case 0:
        r = model.pasteRowText(row, line);
        break;
    case 1:
        r = model.pasteStereoPartnerRowText(row, line);
        break;
    default:
        r = model.pasteLinkedPartnerRowText(row, line);
        break;
    }
    frtCheck(r == 0, "paste of a row of the table");
    frtCheckRow(*model.rowAt(row));
    QByteArray copied;
    frtCheck(model.copyRowText(row, copied) == 0 && !copied.isEmpty(), "copy");
    return 0;
}
