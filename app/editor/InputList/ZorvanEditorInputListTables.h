#pragma once

#include "InputList/ZorvanEditorInputListPage.h"
#include "InputList/ZorvanEditorInputListTableView.h"

namespace ZORVAN {

class ZorvanEditorInputListInputModel;
class ZorvanEditorInputListOutputModel;
class ZorvanEditorInputListDCAModel;

// The input table's view: rows "CH_INPUT_ID"; titles Input Select, +48V,
// HPF and DCA besides the common ones; stereo-link entries "Stereo link CH
// i and CH i+1" ("... CH v and v+1" on the second block) for one selected
// input row; link icons between every two neighbouring channels of a block
// and on the fixed stereo inputs and effect returns.
class ZorvanEditorInputListInputTableView : public ZorvanEditorInputListTableView {
    Q_OBJECT
public:
    ZorvanEditorInputListInputTableView(ZorvanEditorInputListInputModel* model, QWidget* parent);
    int columnCount() const override;
    int rowCount() const override;
    QString rowMimeKey() const override;
    HResult updateStLinkActions(const QModelIndex& index, bool show) override;
    HResult createTitleLabels() override;
    HResult createStLinkIcons() override;

protected:
    void updateMenuEntries(const SelectionShape& shape, const QModelIndex& index) override;
};

// The output table's view: rows "CH_OUTPUT_ID"; the OMNI OUT title;
// stereo-link entries for mixes and matrices ("Stereo link AUX1 and AUX2");
// link icons on the mix and matrix pairs and the fixed pairs.
class ZorvanEditorInputListOutputTableView : public ZorvanEditorInputListTableView {
    Q_OBJECT
public:
    ZorvanEditorInputListOutputTableView(ZorvanEditorInputListOutputModel* model, QWidget* parent);
    int columnCount() const override;
    int rowCount() const override;
    QString rowMimeKey() const override;
    HResult updateStLinkActions(const QModelIndex& index, bool show) override;
    HResult createTitleLabels() override;
    HResult createStLinkIcons() override;

protected:
    void updateMenuEntries(const SelectionShape& shape, const QModelIndex& index) override;
};

// The DCA table's view: rows "CH_DCA_ID"; no stereo links.
class ZorvanEditorInputListDCATableView : public ZorvanEditorInputListTableView {
    Q_OBJECT
public:
    ZorvanEditorInputListDCATableView(ZorvanEditorInputListDCAModel* model, QWidget* parent);
    int columnCount() const override;
    int rowCount() const override;
    QString rowMimeKey() const override;
};

class ZorvanEditorInputListInputTablePage : public ZorvanEditorInputListPage {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListInputTablePage(QWidget* parent = nullptr);

protected:
    HResult createModelAndViews() override;
};

class ZorvanEditorInputListOutputTablePage : public ZorvanEditorInputListPage {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListOutputTablePage(QWidget* parent = nullptr);

protected:
    HResult createModelAndViews() override;
};

class ZorvanEditorInputListDCATablePage : public ZorvanEditorInputListPage {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListDCATablePage(QWidget* parent = nullptr);

protected:
    HResult createModelAndViews() override;
};

}  // namespace ZORVAN
