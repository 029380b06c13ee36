/*
 * Scaffolding for tests that run project code against real files. One object redirects the static
 * folder and model settings for as long as it lives, free functions write, read and snapshot
 * files, and an observer keeps the callbacks it receives for later checks. Two snapshots compare
 * equal when names, folders and readable bytes are the same, so one taken before and one after an
 * operation show whether it touched the disk.
 */
#pragma once

#include "fcache_MBDF.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_ProjectFolders.h"
#include "zv_source_dir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace ProjectTest {

// The repository's data folder.
inline std::string dataFolder() { return zvSourceDir() + "/data"; }

// Points the definition-mode factories at the real definitions of a model
// (QZ6 unless told), names that model as the running one and the data
// folders at root while it lives.
class ProjectEnvironment {
public:
    explicit ProjectEnvironment(const QString& root, const char* model = "QZ6")
    {
        const std::string descriptor = dataFolder() + "/" + model + "/Descriptor";
        MMSFUNC::FieldFactory::setDescriptorFolder(descriptor.c_str());
        MMSFUNC::ProjectFolders::setUserDataPath(root.toUtf8().constData());
        MMSFUNC::ProjectFolders::setProductModel(model, 0x56040000u);
    }
    // Sets fixed defaults, not the values found at construction. Two environments must not
    // overlap: the end of one would take the settings from the other.
    ~ProjectEnvironment()
    {
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        MMSFUNC::ProjectFolders::setProductModel("QZ6", 0x56040000u);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    // A copy's destructor would reset the settings while the original still lives.
    ProjectEnvironment(const ProjectEnvironment&) = delete;
    ProjectEnvironment& operator=(const ProjectEnvironment&) = delete;
};

// Every file below a folder (relative path -> bytes), to prove that nothing
// on disk changed.
inline QMap<QString, QByteArray> snapshotTree(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDir base(root);
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QString folder = pending.back();
        pending.pop_back();
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& info : entries) {
            if (info.isDir()) {
                // The trailing slash and empty value make an empty folder count too, so one that
                // appears or vanishes changes the map.
                files.insert(base.relativeFilePath(info.filePath()) + "/", QByteArray());
                pending.push_back(info.filePath());
            } else {
                QFile f(info.filePath());
                files.insert(base.relativeFilePath(info.filePath()),
                             f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
            }
        }
    }
    return files;
}

// Replaces an existing file's content and creates missing parent folders; a short write returns
// false.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the observer's calls.
class RecordingMBDFObserver : public FILECACHE::IMBDFObserver {
public:
    struct Progress {
        std::uint32_t current;
        std::uint32_t total;
        std::string path;
        std::string text;
        bool finished;
    };
    void onProgress(int, std::uint32_t current, std::uint32_t total, const char* path, const char* text,
                    bool finished) override
    {
        // Null becomes an empty string, as std::string cannot be built from a null pointer.
        progress.push_back({current, total, path != nullptr ? path : "", text != nullptr ? text : "", finished});
    }
    void onError(int, const char* path, HResult result) override
    {
        errors.push_back(result);
        errorPaths.push_back(path != nullptr ? path : "");
    }
    std::vector<Progress> progress;
    // Entry i here belongs to entry i of errorPaths.
    std::vector<HResult> errors;
    std::vector<std::string> errorPaths;
};

}  // namespace ProjectTest
