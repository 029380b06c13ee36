// Screenshot scenes "inputlist-input-table", "inputlist-output-table" and
// "inputlist-dca-table": one input-list table model in a bare table view
// (the channel indicator delegate on column 0) over QZ6 memory with names,
// colours, icons, sources, phantom power, HPF, DCA assignments and OMNI OUT
// patches set, so that the marks, colours and "-" cells can be checked
// before the input-list window exists. Arguments: the table ("input",
// "output" or "dca") and the output PNG path.

#include "inputlist_scratch_memory.h"

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListChIdIndicator.h"
#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"

#include "ZorvanChInfo.h"
#include "ZorvanGUIResources.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// These indices go in as the first argument of every memory write below and say which field the
// path belongs to. The values agree with kMixing, kProcessing and kStatus in
// inputlist_test_support.h. Labels, patches, HPF and DCA assignments go to field 0, phantom power
// and output sources to field 1, and the slot's head amp presence to field 7.
constexpr std::uint32_t kItsMixing = 0;
constexpr std::uint32_t kItsProcessing = 1;
constexpr std::uint32_t kItsStatus = 7;

// One labelled channel. The collection is the first part of the memory path and the index counts
// from 0, so {"Mix", 1, ...} is the second mix. The pointers refer to string literals, so nothing
// here owns or frees them.
struct ItsLabel {
    const char* collection;
    std::uint32_t index;
    const char* name;
    const char* colour;
    const char* icon;
};

// Writes the three label texts of one channel: for {"DCA", 2, ...} the paths are DCA/Label/Name,
// DCA/Label/Color and DCA/Label/Icon, all at index 2.
void itsLabel(InputListScratch::Memory& memory, const ItsLabel& l)
{
    // Kept as a std::string because each joined path below is a temporary whose c_str() stays
    // valid until its setText call has returned.
    const std::string base = std::string(l.collection) + "/Label/";
    (void)memory.setText(kItsMixing, (base + "Name").c_str(), l.name, {l.index});
    (void)memory.setText(kItsMixing, (base + "Color").c_str(), l.colour, {l.index});
    (void)memory.setText(kItsMixing, (base + "Icon").c_str(), l.icon, {l.index});
}

// The channel indices used here tie the blocks together: sources, phantom power, HPF and DCA marks
// refer to the same numbers as the label table, so moving a label means moving its settings too.
void itsFill(InputListScratch::Memory& m)
{
    // Both sides of a stereo pair get the same label, as StInChannel 0 and 1 do. InputChannel 34
    // is CH 35, which puts one labelled row well below the others. The hex escape in the name at
    // index 10 ends before the "n" because that is not a hex digit; a following letter from a to f
    // would be read as part of the escape.
    const ItsLabel labels[] = {
        {"InputChannel", 0, "Kick", "Red", "Kick"},
        {"InputChannel", 1, "Snare", "Red", "Snare"},
        {"InputChannel", 2, "OH L", "Yellow", "Cymbal"},
        {"InputChannel", 3, "OH R", "Yellow", "Cymbal"},
        {"InputChannel", 4, "Bass DI", "Green", "E.Bass"},
        {"InputChannel", 5, "Gtr L", "SkyBlue", "E.Guitar"},
        {"InputChannel", 6, "Gtr R", "SkyBlue", "E.Guitar"},
        {"InputChannel", 7, "Keys", "Blue", "Piano"},
        {"InputChannel", 8, "Lead Vox", "Pink", "Male"},
        {"InputChannel", 9, "Choir", "Purple", "Choir"},
        {"InputChannel", 10, "\xc3\x85ngstr", "Orange", "Flute"},
        {"InputChannel", 34, "Ambience", "Green", "CondenserMic"},
        {"StInChannel", 0, "Playback", "Blue", "Media1"},
        {"StInChannel", 1, "Playback", "Blue", "Media1"},
        {"StInChannel", 2, "Pads", "Purple", "Organ"},
        {"FxRtnChannel", 0, "Reverb", "Green", "Effect"},
        {"FxRtnChannel", 1, "Reverb", "Green", "Effect"},
        {"Mix", 0, "Wedge 1", "Orange", "Wedge"},
        {"Mix", 1, "Wedge 2", "Orange", "Wedge"},
        {"Mix", 2, "IEM Dr", "SkyBlue", "In-Ear"},
        {"StMix", 0, "IEM Gtr", "Yellow", "In-Ear"},
        {"Matrix", 1, "Delay", "Purple", "Speaker"},
        {"Stereo", 0, "Main L", "Red", "Foh"},
        {"Stereo", 1, "Main R", "Red", "Foh"},
        {"Mono", 0, "Sub", "Pink", "SubWoofer"},
        {"DCA", 0, "Drums", "Red", "Drumkit"},
        {"DCA", 1, "Guitars", "SkyBlue", "E.Guitar"},
        {"DCA", 2, "Vocals", "Pink", "Male"},
        {"DCA", 3, "FX", "Green", "Effect"},
    };
    for (const ItsLabel& l : labels) {
        itsLabel(m, l);
    }
    // Sources: the bass on USB, the guitars and the pads on the slot (head
    // amps present), phantom power on the overheads, the vocal and a guitar.
    (void)m.set(kItsMixing, "InputChannel/Patch/Select", HVariant(static_cast<std::uint32_t>(1)), {4});
    // The slot port has the same number as the channel. Both ports get a head amp, but 48V is then
    // set on port 5 alone, so the two guitar rows differ in their phantom power.
    for (std::uint32_t ch : {5u, 6u}) {
        (void)m.set(kItsMixing, "InputChannel/Patch/Select", HVariant(static_cast<std::uint32_t>(2)), {ch});
        (void)m.set(kItsStatus, "Slot/InputPort/HeadAmp/Enable", HVariant(static_cast<std::uint32_t>(1)), {0, ch});
    }
    (void)m.set(kItsProcessing, "Slot/InputPort/HeadAmp/48V", HVariant(static_cast<std::uint32_t>(1)), {0, 5});
    (void)m.set(kItsMixing, "StInChannel/Patch/Select", HVariant(static_cast<std::uint32_t>(2)), {2});
    (void)m.set(kItsMixing, "StInChannel/Patch/Select", HVariant(static_cast<std::uint32_t>(1)), {0});
    for (std::uint32_t port : {2u, 3u, 8u}) {
        (void)m.set(kItsProcessing, "BuiltIn/InputPort/HeadAmp/48V", HVariant(static_cast<std::uint32_t>(1)), {0, port});
    }
    for (std::uint32_t ch : {0u, 1u, 4u, 8u}) {
        (void)m.set(kItsMixing, "InputChannel/PEQ/Bank/HPF/On", HVariant(static_cast<std::uint32_t>(1)), {ch});
    }
    // DCA 1 drums, 2 guitars, 3 vocals, 4 effects.
    const std::pair<std::uint32_t, std::uint32_t> assigns[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 1},
                                                               {6, 1}, {8, 2}, {9, 2}, {34, 2}};
    // Each pair is channel first, then DCA, both from 0: {5, 1} puts Gtr L in the DCA labelled
    // "Guitars". Indices 4, 7 and 10 are absent, which leaves labelled rows without an assignment
    // from here.
    for (const auto& a : assigns) {
        (void)m.set(kItsMixing, "InputChannel/DCAGroup/Assign", HVariant(static_cast<std::uint32_t>(1)),
                    {a.first, a.second});
    }
    (void)m.set(kItsMixing, "FxRtnChannel/DCAGroup/Assign", HVariant(static_cast<std::uint32_t>(1)), {0, 3});
    (void)m.set(kItsMixing, "FxRtnChannel/DCAGroup/Assign", HVariant(static_cast<std::uint32_t>(1)), {1, 3});
    // OMNI OUT 1-2 the wedges, 3-4 the main, 7 the delay matrix, 8 the sub,
    // 9-10 the monitor.
    const std::pair<std::uint32_t, ZORVAN::ZorvanChInfo> patches[] = {
        {0, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 0)},
        {1, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 1)},
        {2, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kStereo, 0)},
        {3, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kStereo, 1)},
        {6, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMatrix, 1)},
        {7, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMono, 0)},
        {8, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMonitor, 0)},
        {9, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMonitor, 1)},
    };
    // The port is stored from 0 and the source as the channel's encoded value: {6, kMatrix 1}
    // feeds OMNI OUT 7 from the matrix labelled "Delay". Ports 4 and 5 are not written.
    for (const auto& p : patches) {
        (void)m.set(kItsProcessing, "BuiltIn/OutputPort/Patch/Source", HVariant(p.second.encode()), {0, p.first});
    }
}

}  // namespace

// Returns 0 once the picture is saved, 1 when the memory, the facade or the saving fails, and 2
// for missing arguments or an unknown table.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s input|output|dca <output.png>\n", argv[0]);
        return 2;
    }
    const QString table = QString::fromLocal8Bit(argv[1]);
    // The path is the last argument, so anything between it and the table name is ignored. The
    // check above guarantees that the two are different arguments.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    // QApplication keeps a reference to the count and uses the array, so both must outlive it. It
    // is given the program name alone, which keeps Qt from interpreting the scene's own arguments.
    int count = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(count, args);
    (void)ZORVAN::loadConsoleFonts();
    int result = 1;
    {
        // The inner scope ends the memory's life before the application's, after the model and the
        // facade are done with it.
        InputListScratch::Memory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
        PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
        // The facade is started only if the memory was built, since the second test is skipped
        // when the first one fails.
        if (memory.result != 0 || hlib_failed(facade.start())) {
            std::fprintf(stderr, "cannot build the QZ6 memory\n");
            return 1;
        }
        itsFill(memory);
        std::unique_ptr<ZORVAN::ZorvanEditorInputListModel> model;
        if (table == QLatin1String("input")) {
            model = std::make_unique<ZORVAN::ZorvanEditorInputListInputModel>();
        } else if (table == QLatin1String("output")) {
            model = std::make_unique<ZORVAN::ZorvanEditorInputListOutputModel>();
        } else if (table == QLatin1String("dca")) {
            model = std::make_unique<ZORVAN::ZorvanEditorInputListDCAModel>();
        }
        // The pointer is still null when no name matched; the comparison is case-sensitive, so
        // "Input" ends here. The facade is already running and has to be stopped before returning.
        if (model == nullptr) {
            std::fprintf(stderr, "unknown table: %s\n", argv[1]);
            facade.stop();
            return 2;
        }
        {
            // The view does not own its model, so it lives in a scope of its own and is gone
            // before the model is reset.
            QTableView view;
            view.setModel(model.get());
            // Setting a delegate does not pass ownership; the view as parent is what deletes it.
            view.setItemDelegateForColumn(0, new ZORVAN::ZorvanEditorInputListChIdIndicator(&view));
            view.verticalHeader()->hide();
            // Scroll bars would take space from the cells, and the size computed below leaves no
            // room for them.
            view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.resizeColumnsToContents();
            view.resizeRowsToContents();
            // The cells' widths are the table's own; a header text wider
            // than its column ("+48V") gets the room it needs here, where
            // no title label stands over the header.
            for (int c = 0; c < model->columnCount(); ++c) {
                const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
                const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>() : view.font());
                const int text = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 8;
                // Widens but never narrows: with 8 pixels of margin, a text of 30 makes a column
                // of 24 into 38, while a column of 60 stays at 60.
                view.setColumnWidth(c, std::max(view.columnWidth(c), text));
            }
            // The outer size is summed so that the whole table fits: a frame of 1 and columns of
            // 40, 60 and 20 give 122. This must follow the widening above. The hidden vertical
            // header adds nothing.
            int width = 2 * view.frameWidth();
            for (int c = 0; c < model->columnCount(); ++c) {
                width += view.columnWidth(c);
            }
            // The header's size hint is used because the view has not been shown and laid out yet.
            int height = 2 * view.frameWidth() + view.horizontalHeader()->sizeHint().height();
            for (int r = 0; r < model->rowCount(); ++r) {
                height += view.rowHeight(r);
            }
            view.resize(width, height);
            view.show();
            // Lets the pending show and layout events run before the picture is taken.
            QApplication::processEvents();
            const QPixmap shot = view.grab();
            // No format is passed, so Qt chooses it from the file name's suffix.
            if (!shot.isNull() && shot.save(output)) {
                std::printf("inputlist-%s-table: %s\n", qPrintable(table), qPrintable(output));
                result = 0;
            } else {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
            }
        }
        // Teardown runs in reverse of the set-up: the model goes first, then the facade stops, and
        // the memory is released at the end of the scope.
        model.reset();
        facade.stop();
    }
    return result;
}
