#pragma once

// The explorer's two dialogs: the address dialog, which asks for a range of
// indices per address element when a parameter is added without indices,
// and the search window over the model tree. Qt main thread only.

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace UI {

class ModelParameterList;
class MonitoringParameterList;

class DecideAddressDialog : public QDialog {
    Q_OBJECT
public:
    // mode 0: one index per element; 1: a FROM .. TO range per element.
    // address: the element names joined by "/"; highest and start: count
    // numbers each. result (optional): 0 when built, 0x80000000 when not.
    DecideAddressDialog(int mode, const QString& address, const unsigned* highest, const unsigned* start, int count,
                        QWidget* parent, int* result);

    int addNumberBox(unsigned highest, unsigned start);
    int addRangeBoxes(unsigned highest, unsigned start);
    // The chosen relative addresses ("A:0/B:1"), the last element varying
    // fastest; the first kListRowsMax of them (what the list can take).
    QStringList getAddresses() const;

    // For tests and scenes: the boxes of element i.
    QSpinBox* fromBox(int i) const;
    QSpinBox* toBox(int i) const;
    QSpinBox* numberBox(int i) const;
    int elementCount() const { return static_cast<int>(m_labels.size()); }

public Q_SLOTS:
    void changedFromSpinBox(int value);
    void changedToSpinBox(int value);

private:
    int buildAddresses(const QString& prefix, int level, int last, QStringList* out) const;
    QString buildAddress(const QString& prefix, int level, int last) const;

    int m_mode;
    QHBoxLayout* m_nodeLayout = nullptr;
    QHBoxLayout* m_rangeLayout = nullptr;
    QHBoxLayout* m_numberLayout = nullptr;
    QHBoxLayout* m_fromLayout = nullptr;
    QHBoxLayout* m_toLayout = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<QLabel*> m_labels;
    std::vector<QSpinBox*> m_numbers;
    std::vector<QSpinBox*> m_from;
    std::vector<QSpinBox*> m_to;
};

class SearchParameterWindow : public QDialog {
    Q_OBJECT
public:
    SearchParameterWindow();
    void setModelList(ModelParameterList* list) { m_modelList = list; }
    void setMonitoringList(MonitoringParameterList* list) { m_monitoringList = list; }

    QLineEdit* keyword() const { return m_text; }
    QCheckBox* caseSensitivity() const { return m_case; }
    QPushButton* searchButton() const { return m_search; }
    QListWidget* results() const { return m_results; }

public Q_SLOTS:
    void searchButtonPressed();
    void itemDoubleClicked(QListWidgetItem* line);

private:
    ModelParameterList* m_modelList = nullptr;
    MonitoringParameterList* m_monitoringList = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_search = nullptr;
    QListWidget* m_results = nullptr;
};

}  // namespace UI
