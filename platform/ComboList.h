#pragma once

#include <QComboBox>

// A drop-down list that, like the templates' sorted lists, keeps its entries
// in text order as they are added ("COM10" stands before "COM2").
class ComboList : public QComboBox {
    Q_OBJECT

public:
    ComboList(bool sorted, QWidget* parent);

    // Adds the entry at its place and returns its index.
    int AddString(const QString& text);

private:
    bool m_sorted;
};
