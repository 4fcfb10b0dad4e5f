#include "widgets/entry_list.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace quillon::widgets {

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_texts.at(index.row());
    return {};
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void EntryListModel::setTexts(QStringList texts)
{
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

void EntryListModel::insertTexts(int row, const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    row = std::clamp(row, 0, int(m_texts.size()));
    beginInsertRows(QModelIndex(), row, row + int(texts.size()) - 1);
    if (row == m_texts.size()) {
        m_texts.append(texts);
    } else {
        // Room for all of them first, so the rows after move once.
        m_texts.insert(row, texts.size(), QString());
        std::copy(texts.cbegin(), texts.cend(), m_texts.begin() + row);
    }
    endInsertRows();
}

EntryList::EntryList(QWidget* parent) : QListView(parent), m_model(this)
{
    setModel(&m_model);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit itemDoubleClicked(index.row());
    });
}

QString EntryList::text(int row) const
{
    return row >= 0 && row < count() ? m_model.texts().at(row) : QString();
}

int EntryList::currentRow() const
{
    return currentIndex().row();
}

void EntryList::setCurrentRow(int row)
{
    const QModelIndex index = row >= 0 && row < count() ? m_model.index(row) : QModelIndex();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString EntryList::currentText() const
{
    return text(currentRow());
}

bool EntryList::isRowSelected(int row) const
{
    return row >= 0 && row < count() && selectionModel()->isSelected(m_model.index(row));
}

QRect EntryList::visualItemRect(int row) const
{
    return visualRect(m_model.index(row));
}

void EntryList::scrollToItem(int row, ScrollHint hint)
{
    scrollTo(m_model.index(row), hint);
}

QList<int> EntryList::findItems(const QString& text) const
{
    QList<int> rows;
    const QStringList& all = m_model.texts();
    for (int row = 0; row < all.size(); ++row)
        if (all.at(row) == text)
            rows.append(row);
    return rows;
}

} // namespace quillon::widgets
