// libFuzzer target over the extraction of a project file's scenes and
// library items: arbitrary bytes as a ".qzf" in a private folder, extracted
// by the manager's project-file reader into a destination beside a sentinel
// folder. No run may crash, the result is one of the reader's codes, nothing
// is written outside the destination, the sentinel stays as it was and the
// run's private folder beside the destination is gone once it ends.
//
// Runs on the QZ6 definitions of the repository (ZV_SOURCE_DIR, set by
// scripts/fuzz-target.sh). ZV_PROJECT_EXTRACTION_MAKE_SEEDS=<folder> writes
// the seed corpus there (project files holding "#FILE" blocks of all four
// bank keys, real library items and scenes, and a block under a name that
// leaves its folder) and ends.

#include "ZorvanEditorExtractProjectFile.h"

#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "libscene_fuzz_world.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Every entry below folder as path -> size (folders -1).
QMap<QString, qint64> fpeTree(const QString& folder)
{
    QMap<QString, qint64> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(path, it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    return tree;
}

bool fpeProject(const QString& path, const QList<QPair<const char*, QString>>& blocks, const QString& folder)
{
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    FILECACHE::MBDF container;
    std::uint8_t id[FILECACHE::MBDF::getIdSize()] = {7};
    if (hlib_failed(container.create("ProjectFile", "QZ", 1, id, sizeof(id)))) {
        return false;
    }
    for (const auto& b : blocks) {
        FILECACHE::MBDFFileBlock block;
        const QByteArray base = QFile::encodeName(folder);
        const QByteArray relative = QFile::encodeName(b.second);
        if (hlib_failed(block.setup(b.first, false, base.constData(), relative.constData(), true, 6, 0x21, 0)) ||
            hlib_failed(container.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block))) {
            return false;
        }
    }
    return !hlib_failed(container.save(QFile::encodeName(path).constData(), nullptr, nullptr));
}

void fpeMakeSeeds(const char* seeds)
{
    QTemporaryDir items;
    const QString folder = items.path();
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItemImplForQZ a;
    MMSFUNC::LibraryItemImplForQZ b;
    MMSFUNC::SceneItemImplForQZ s1;
    MMSFUNC::SceneItemImplForQZ s2;
    const QByteArray f = QFile::encodeName(folder);
    (void)QDir(folder).mkdir(QStringLiteral("sub"));
    const QByteArray sub = QFile::encodeName(folder + QStringLiteral("/sub"));
    if (a.init(&fields, f.constData()) != 0 || a.store("CH", 1, "a.qzp", "Bass DI", "", "Vocal", "", 0) != 0 ||
        b.init(&fields, f.constData()) != 0 || b.store("FXRN", 0, "b.qzp", "x*y?z", "", "", "", 0) != 0 ||
        s1.initialize(&fields, f.constData()) != 0 || s1.store("s1.qzs", "A01", "Opening", "", "", 0) != 0 ||
        s2.initialize(&fields, sub.constData()) != 0 || s2.store("s2.qzs", "B02", "A/B:C", "", "", 0) != 0) {
        std::fprintf(stderr, "cannot write the items\n");
        std::exit(1);
    }
    const QString out = QFile::decodeName(seeds);
    (void)QDir().mkpath(out);
    const bool ok =
        fpeProject(out + QStringLiteral("/four_banks.qzf"),
                   {{"Scene:A", QStringLiteral("s1.qzs")}, {"Scene:B", QStringLiteral("sub/s2.qzs")},
                    {"Library:A", QStringLiteral("a.qzp")}, {"Library:B", QStringLiteral("b.qzp")},
                    {"Library:B", QStringLiteral("a.qzp")}, {"Current", QStringLiteral("s1.qzs")}},
                   folder) &&
        fpeProject(out + QStringLiteral("/leaving.qzf"), {{"Scene:A", QStringLiteral("../s2.qzs")}},
                   folder + QStringLiteral("/sub/"));
    std::exit(ok ? 0 : 1);
}

QString fpeRoot()
{
    return libscene_fuzz::world()->folder->path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    libscene_fuzz::World& world = libscene_fuzz::setUp(argc, argv, "ZV_PROJECT_EXTRACTION_MAKE_SEEDS", &fpeMakeSeeds);
    const QDir root(world.folder->path());
    // The private roots of the runs go under the fuzzer's own folder.
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
    if (!QDir().mkpath(root.filePath(QStringLiteral("tmp"))) || !QDir().mkpath(root.filePath(QStringLiteral("sentinel/keep"))) ||
        !QDir().mkpath(root.filePath(QStringLiteral("project")))) {
        std::abort();
    }
    QFile keep(root.filePath(QStringLiteral("sentinel/keep/file.qzs")));
    if (!keep.open(QIODevice::WriteOnly) || keep.write("sentinel") != 8) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir root(fpeRoot());
    const QString project = root.filePath(QStringLiteral("project/f.qzf"));
    {
        QFile f(project);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
            std::abort();
        }
    }
    const QString destination = root.filePath(QStringLiteral("out"));
    const QMap<QString, qint64> sentinel = fpeTree(root.filePath(QStringLiteral("sentinel")));
    const QMap<QString, qint64> project0 = fpeTree(root.filePath(QStringLiteral("project")));
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    if (reader.setup(&fields, QFile::encodeName(root.filePath(QStringLiteral("project"))).constData()) != 0) {
        std::abort();
    }
    const HResult r =
        reader.extractFiles("f.qzf", QFile::encodeName(destination).constData(), nullptr, nullptr);
    const HResult listed[] = {0, 0x80000000u, 0x80000004u, 0x80000005u, 0x80000009u, 0x8000000bu};
    bool known = false;
    for (HResult code : listed) {
        known = known || code == r;
    }
    if (!known) {
        std::fprintf(stderr, "unlisted result 0x%08x\n", r);
        __builtin_trap();
    }
    if (fpeTree(root.filePath(QStringLiteral("sentinel"))) != sentinel ||
        fpeTree(root.filePath(QStringLiteral("project"))) != project0 ||
        !fpeTree(root.filePath(QStringLiteral("tmp"))).isEmpty() ||
        !root.entryList({QStringLiteral(".out.extract-*")}, QDir::AllEntries | QDir::Hidden).isEmpty()) {
        std::fprintf(stderr, "something changed outside the destination\n");
        __builtin_trap();
    }
    // Only the four bank folders may appear in the destination.
    const QMap<QString, qint64> made = fpeTree(destination);
    for (auto it = made.begin(); it != made.end(); ++it) {
        const QString rel = QDir(destination).relativeFilePath(it.key());
        if (!(rel == QLatin1String("Scene") || rel == QLatin1String("Library") ||
              rel.startsWith(QLatin1String("Scene/BankA")) || rel.startsWith(QLatin1String("Scene/BankB")) ||
              rel.startsWith(QLatin1String("Library/BankA")) || rel.startsWith(QLatin1String("Library/BankB")))) {
            std::fprintf(stderr, "unexpected entry %s\n", qPrintable(rel));
            __builtin_trap();
        }
    }
    QDir(destination).removeRecursively();
    return 0;
}
