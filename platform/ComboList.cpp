/*
 * Finds the place for each new entry by a linear search when the list is sorted, and appends
 * otherwise.
 */
#include "platform/ComboList.h"

ComboList::ComboList(bool sorted, QWidget* parent) : QComboBox(parent), m_sorted(sorted)
{
}

int ComboList::AddString(const QString& text)
{
    int index = count();
    if (m_sorted) {
        index = 0;
        // Case is ignored, and an equal entry goes behind those already there.
        while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    insertItem(index, text);
    return index;
}
