#pragma once

// The explorer's adapters over the model framework: one wrapper per model
// (a memory field's ModelCore) and one per bound parameter, the explorer's
// type codes and the conversions between values and text.
//
// Qt main thread only: the model framework delivers its change
// notifications there (the GUI system's delivery timer, or at once after a
// field image is read), so no lock is taken.

#include "IModelData.h"
#include "hlib_variant.h"

#include <QString>

#include <vector>

namespace ModelFramework {
class ModelCore;
}

namespace UI {

// Type codes (getType): 1, 2, 4 signed and 8, 16, 32 unsigned integers of
// 8, 16 and 32 bits, 64 text, 128 float, 0 a kind without a value type,
// 256 anything else or a failed query.
constexpr int kExplorerTypeNone = 0;
constexpr int kExplorerTypeUnknown = 256;
constexpr int kExplorerTypeString = 64;
constexpr int kExplorerTypeFloat = 128;

class IExplorerModelData;

class IExplorerModelDataObserver {
public:
    virtual int onChangeData(IExplorerModelData* sender, unsigned reason) = 0;
    virtual ~IExplorerModelDataObserver() = default;
};

class IExplorerModelData {
public:
    virtual ~IExplorerModelData() = default;
    // 0x80000000 for a null observer; 0 when already registered.
    virtual int addObserver(IExplorerModelDataObserver* observer) = 0;
    // 0x80000000 for a null observer or while a notification runs.
    virtual int removeObserver(IExplorerModelDataObserver* observer) = 0;
    // Deletes the wrapper when no observer is left and none is notified.
    virtual int release() = 0;
    virtual int getType(int* error = nullptr) = 0;
    virtual int setValue(const HVariant& value) = 0;
    virtual HVariant getValue(int* error = nullptr) = 0;
    virtual HVariant getMinimum(int* error = nullptr) = 0;
    virtual HVariant getMaximum(int* error = nullptr) = 0;
    virtual HVariant getDefault(int* error = nullptr) = 0;
    // The absolute address ("/Mixing/InputChannel:0/Label:0").
    virtual QString getAddress(int* error = nullptr) = 0;
    // 1, 3 or 19 as the model reports them, -1 for any other, 0 without data.
    virtual int getStatus() = 0;
};

class ExplorerModelData;

class IExplorerModelDataCollection {
public:
    virtual ~IExplorerModelDataCollection() = default;
    virtual int saveToFile(const QString& path) = 0;
    virtual int loadFromFile(const QString& path) = 0;
    // out receives a new wrapper that the caller keeps alive as its observer.
    virtual int getModelData(const QString& address, ExplorerModelData** out) = 0;
    virtual const char* getName() = 0;
    // Entries directly below a node path ("", "InputChannel/", ...).
    virtual int getChildCount(const QString& path, int* error) = 0;
    virtual int getChildName(const QString& path, int index, QString* name) = 0;
    // Elements of the array at level (1 = the first element) of an address.
    virtual int getArraySize(const QString& address, int level, int* error) = 0;
};

// One bound parameter. Lives as long as it has observers: users add
// themselves when they take it and, letting go, remove themselves and call
// release.
class ExplorerModelData : public IExplorerModelData, public ModelFramework::IModelDataObserver {
public:
    explicit ExplorerModelData(ModelFramework::IModelData* data);
    ~ExplorerModelData() override;
    ExplorerModelData(const ExplorerModelData&) = delete;
    ExplorerModelData& operator=(const ExplorerModelData&) = delete;

    int addObserver(IExplorerModelDataObserver* observer) override;
    int removeObserver(IExplorerModelDataObserver* observer) override;
    int release() override;
    int getType(int* error = nullptr) override;
    int setValue(const HVariant& value) override;
    HVariant getValue(int* error = nullptr) override;
    HVariant getMinimum(int* error = nullptr) override;
    HVariant getMaximum(int* error = nullptr) override;
    HVariant getDefault(int* error = nullptr) override;
    QString getAddress(int* error = nullptr) override;
    int getStatus() override;

    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override;

private:
    ModelFramework::IModelData* m_data;
    bool m_notifying = false;
    std::vector<IExplorerModelDataObserver*> m_observers;
};

// One model. Does not own the model; the explorer drops the wrapper before
// the model goes.
class ExplorerModelDataCollection : public IExplorerModelDataCollection {
public:
    explicit ExplorerModelDataCollection(ModelFramework::IModelDataCollection* model);

    int saveToFile(const QString& path) override;
    // Refuses (0x80000002, the field unchanged) a file that is no regular
    // file or whose size or image header differs from the image the field
    // writes now, before the field reads it; a file of another size is
    // refused before a byte of it is read. 0x800000FF when the file does
    // not open. No exception leaves it.
    int loadFromFile(const QString& path) override;
    int getModelData(const QString& address, ExplorerModelData** out) override;
    const char* getName() override;
    int getChildCount(const QString& path, int* error) override;
    int getChildName(const QString& path, int index, QString* name) override;
    int getArraySize(const QString& address, int level, int* error) override;

private:
    int loadCheckedFile(const QString& path);

    ModelFramework::IModelDataCollection* m_model;
    ModelFramework::ModelCore* m_core;
};

QString typeToText(int code);
HVariant textToValue(const QString& text, int code);
QString valueToText(const HVariant& value);
// The hex form of a value's decimal text for the integer codes; the text
// itself for the others.
QString hexText(const QString& decimalText, int code);
inline bool isIntegerType(int code)
{
    return code == 1 || code == 2 || code == 4 || code == 8 || code == 16 || code == 32;
}

}  // namespace UI
