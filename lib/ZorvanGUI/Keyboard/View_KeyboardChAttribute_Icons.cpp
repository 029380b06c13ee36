// The channel icons of the attribute keyboard: names, captions, pictures,
// category groups and sample names, and their recoloured pictures.
#include "View_KeyboardChAttribute.h"

#include "ZorvanIcons.h"

#include <cstring>

namespace ZORVAN {

namespace {

// Stands for five empty sample names, one for each place in a row's sample list. It is undefined
// again right after the table, so it stays local to these rows.
#define KCA_NO nullptr, nullptr, nullptr, nullptr, nullptr
// A row holds the icon's name, its caption or null, its group number and up to five sample names.
// The name is the lookup key and has to stay unique: "DynamicMic" and "InstMic" share the caption
// "Dynamic", so a caption cannot identify an icon. Rows stand in rising group order from 0 to 10.
// Unused sample places are null, as in "InstMic", which has two samples and three nulls, so a
// reader of the samples must expect null.
const ChAttributeIcon kKcaIcons[] = {
    {"Blank", nullptr, 0, {KCA_NO}},
    {"DynamicMic", "Dynamic", 1, {"Vocal", "Vo", "Cho", "Dynamic", "MC"}},
    {"InstMic", "Dynamic", 1, {"Dynamic", "Inst", nullptr, nullptr, nullptr}},
    {"WirelessMic", "Wireless", 1, {"Wireless", "WL Vo", "MC", "Host", "Guest"}},
    {"Choir", nullptr, 1, {"Choir", "Chorus", "Cho", "BGV", "Ensemble"}},
    {"Female", nullptr, 1, {"Female", "Fem Vo", "Lead Vo", "Alto", "Soprano"}},
    {"Male", nullptr, 1, {"Male", "Male Vo", "Lead Vo", "Tenor", "Bass Vo"}},
    {"Drumkit", nullptr, 2, {"Drums", "Kit", "Drum OH", "OH L", "OH R"}},
    {"Kick", nullptr, 2, {"Kick", "BassDrum", "B.Dr", "SubKick", "Foot"}},
    {"Hi-Hat", nullptr, 2, {"Hi-Hat", "HH", "Hat", "HH Top", "HH Btm"}},
    {"Snare", nullptr, 2, {"Snare", "SN", "S.Dr", "SN Top", "SN Btm"}},
    {"TomTom", "Tom", 2, {"Tom", "Tom 1", "Tom 2", "Hi Tom", "Mid Tom"}},
    {"FloorTom", "F.Tom", 2, {"F.Tom", "Floor", "Low Tom", "Tom 3", "FT"}},
    {"Cymbal", nullptr, 2, {"Cymbal", "Ride", "Crash", "China", "Splash"}},
    {"Perc.", nullptr, 2, {"Perc", "Conga", "Bongo", "Shaker", "Cajon"}},
    {"CondenserMic", "Condenser", 2, {"OH", "Room", "Amb", "Condens", "Spot"}},
    {"A.Guitar", nullptr, 3, {"A.Guitar", "A.Gt", "AcGt", "Nylon", "Steel"}},
    {"E.Guitar", nullptr, 3, {"Guitar", "E.Guitar", "E.Gt", "Lead Gt", "RhythmGt"}},
    {"E.Bass", nullptr, 3, {"Bass", "E.Bass", "Ba", "Bass DI", "Bass Mic"}},
    {"GuitarAmp", nullptr, 3, {"Gt Amp", "Amp", "Cab", "Gt Cab", "Gt Mic"}},
    {"BassAmp", nullptr, 3, {"Bass Amp", "Ba Amp", "Ba Cab", "Bass Mic", "B.Amp"}},
    {"Piano", nullptr, 4, {"Pf.Lo", "Pf.Hi", "Pf.Hole", "Pf", "Piano"}},
    {"Keyboard", nullptr, 4, {"Keys", "Key L", "Key R", "Synth", "Kb"}},
    {"Organ", nullptr, 4, {"Organ", "Org L", "Org R", "Leslie", "B3"}},
    {"Mallets", "Mallet", 4, {"Mallet", "Marimba", "Vibe", "Xylo", "Glock"}},
    {"Flute", nullptr, 5, {"Flute", "Fl", "Piccolo", "Recorder", "Whistle"}},
    {"Saxophone", nullptr, 5, {"Sax", "A.Sax", "T.Sax", "B.Sax", "S.Sax"}},
    {"Trombone", nullptr, 5, {"Trombone", "Tb", "Bone", "Horn", "Tuba"}},
    {"Trumpet", nullptr, 5, {"Trumpet", "Tp", "Horn", "Flugel", "Cornet"}},
    {"Strings", nullptr, 6, {"Strings", "Violin", "Viola", "Cello", "Vn"}},
    {"A.Bass", nullptr, 6, {"A.Bass", "Upright", "Contra", "Db", "WoodBass"}},
    {"Headset", nullptr, 7, {"Headset", "HS", "Talk", "Presenter", "Speaker"}},
    {"SpeechMic", "Podium", 7, {"Podium", "Speech", "Lectern", "MC", "Talk"}},
    {"Effect", "FX", 8, {"FX", "Reverb", "Delay", "FX Rtn", "Echo"}},
    {"Processor", nullptr, 8, {"Proc", "Comp", "Insert", "Ext FX", "Process"}},
    {"Foh", "FoH", 9, {"PA", "Main", "Front", "Array", "Fill"}},
    {"Speaker", nullptr, 9, {"Speaker", "SP", "Delay SP", "Out Fill", "Zone"}},
    {"SubWoofer", "Sub", 9, {"Sub", "SubWoofer", "LFE", "Sub L", "Sub R"}},
    {"Wedge", nullptr, 9, {"Wedge", "Mon", "Floor", "Side", "Drum Mon"}},
    {"In-Ear", "In-Ears", 9, {"IEM", "In-Ear", "Ears", "IEM L", "IEM R"}},
    {"Monitor", nullptr, 9, {"Monitor", "Mon", "Mix", "Aux", "Cue"}},
    {"Audience", nullptr, 10, {"Audience", "Aud", "Crowd", "Amb L", "Amb R"}},
    {"DirectBox", "DI", 10, {"DI", "Line", "Direct", "DI L", "DI R"}},
    {"Media1", nullptr, 10, {"Media", "Player", "PB", "Track", "Click"}},
    {"Media2", nullptr, 10, {"Media", "CD", "PB L", "PB R", "BGM"}},
    {"Media3", nullptr, 10, {"Media", "Rec", "USB", "Stream", "SE"}},
    {"Mixer", nullptr, 10, {"Mixer", "Sub Mix", "Mix In", "Ext", "Link"}},
    {"PC", nullptr, 10, {"PC", "Laptop", "DAW", "Video PC", "Audio PC"}},
    {"Video", nullptr, 10, {"Video", "VTR", "Movie", "Projector", "TV"}},
    {"Money", "Dollar", 10, {"Money", "Sponsor", "Guest", "VIP", "Special"}},
    {"Exclamation", nullptr, 10, {"Check", "Spare", "Note", "Test", "Talk"}},
    {"ArrowLeft", "Left", 10, {"Left", "L", "SL", "Stage L", "Side L"}},
    {"ArrowRight", "Right", 10, {"Right", "R", "SR", "Stage R", "Side R"}},
    {"Smile", nullptr, 10, {"Smile", "Guest", "Kids", "Fun", "Host"}},
    {"Star1", nullptr, 10, {"Star", "Solo", "Feature", "Lead", "Special"}},
    {"Star2", nullptr, 10, {"Star", "Guest", "Feature", "Lead", "Special"}},
};
#undef KCA_NO

// Derived from the table's size, so an added or removed row needs no change here; the rows above
// give 56.
constexpr int kKcaIconCount = static_cast<int>(sizeof(kKcaIcons) / sizeof(kKcaIcons[0]));

}  // namespace

// Hands out the table itself, not a copy. The rows are constant and live as long as the program,
// so a caller may keep the pointer but must not free it.
const ChAttributeIcon* chAttributeIcons(int* count)
{
    // The count is optional: a caller that wants just the first row can pass null.
    if (count != nullptr) {
        *count = kKcaIconCount;
    }
    return kKcaIcons;
}

// Searches the rows from the top and returns a pointer into the table, or null when no row has
// that name. Captions are not searched.
const ChAttributeIcon* chAttributeIconByName(const QString& name)
{
    // Converted once before the loop, because the table holds plain char strings and the name is a
    // QString.
    const QByteArray latin = name.toLatin1();
    for (const ChAttributeIcon& icon : kKcaIcons) {
        // Compares the text, not the pointers, and case counts: "Foh" finds its row, while "FoH",
        // which is that row's caption, finds nothing.
        if (latin == icon.name) {
            return &icon;
        }
    }
    return nullptr;
}

// Returns the icon's picture in the given colour, or a null pixmap when the name is unknown or the
// picture cannot be fetched, so callers can test isNull(). As with any QPixmap, the GUI
// application object must exist first.
QPixmap chAttributeIconPixmap(const QString& name, bool large, const QColor& colour)
{
    QPixmap pixmap;
    // The name is checked first and || stops there, so getChannelIconPixmap is asked just for
    // names in the table. Its size argument is 2 for the large picture and 1 for the small one.
    if (chAttributeIconByName(name) == nullptr ||
        hlib_failed(getChannelIconPixmap(pixmap, name, large ? 2 : 1, colour))) {
        // A fresh pixmap is returned, so nothing a failed fetch may have left in the local one
        // reaches the caller.
        return QPixmap();
    }
    return pixmap;
}

}  // namespace ZORVAN
