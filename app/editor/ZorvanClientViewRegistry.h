#pragma once

#include <QObject>
#include <QStringList>

#include <cstddef>

namespace UIWidgets {
class ViewHolder;
}

namespace ZORVAN {

// Makes the holder of one view (parent, layer, view name, persistent).
using ZorvanHolderMaker = UIWidgets::ViewHolder* (*)(QObject* parent, const char* layer, const char* view,
                                                     bool persistent);

// One row of the editor's view registry. A row whose view class is not part
// of the program yet has no maker; it is skipped at registration with a log
// line.
struct ZorvanViewRow {
    const char* layer;
    const char* view;
    bool persistent;
    bool editorCourse;
    ZorvanHolderMaker make;
};

// The 81 rows, in registration order (console course, then editor course).
const ZorvanViewRow* editorViewRows(std::size_t* count);

// The console screens built ahead once the memory is ready: those a user
// opens all the time, the selected-channel view, the EQ and sends pages, the
// meter, scene and library screens.
QStringList editorViewsToBuildAhead();
// The pictures those screens show when they first open, decoded ahead
// beside the building.
QStringList editorPicturesToDecodeAhead();

}  // namespace ZORVAN
