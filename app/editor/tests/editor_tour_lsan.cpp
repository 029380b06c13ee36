// Fontconfig keeps a cache for the life of the process. The tour starts the
// editor twice in one process: Qt's offscreen platform leaves the screen
// it made for the first application object (with its connections and
// shared-pointer data) when that object goes. A leak of the program's own
// objects still shows: its allocation is in our code.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QObjectPrivate::addConnection\n"
           "leak:QObject::QObject\n"
           "leak:ExternalRefCountData::getAndRef\n";
}
