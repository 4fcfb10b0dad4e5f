/*
 * Backs a one-column list view with texts held as spans into a single UTF-8 buffer. The list
 * widget forwards its calls to the model, which brackets each change with the begin and end calls
 * views rely on, and the model reads the texts back as QString one row at a time when asked.
 */
#include "widgets/entry_list.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace quillon::widgets {

EntryTexts::EntryTexts(const QStringList& texts)
{
    insert(0, texts);
}

std::vector<QByteArrayView> EntryTexts::views() const
{
    std::vector<QByteArrayView> all;
    all.reserve(m_rows.size());
    for (qsizetype row = 0; row < size(); ++row)
        all.push_back(at(row));
    return all;
}

// New bytes go to the end of the buffer whatever the row, so the spans already stored stay right.
// With "ab" and "c" held, inserting "é" at row 1 gives spans (0,2), (3,2), (2,1). The row must lie
// between 0 and size().
void EntryTexts::insert(qsizetype row, const QStringList& texts)
{
    std::vector<Span> added;
    added.reserve(std::size_t(texts.size()));
    for (const QString& text : texts) {
        const QByteArray bytes = text.toUtf8();
        added.push_back({quint32(m_bytes.size()), quint32(bytes.size())});
        m_bytes.append(bytes);
    }
    m_rows.insert(m_rows.begin() + row, added.begin(), added.end());
}

// Only spans move, never bytes. Each index must name an existing row, as nothing checks it here.
void EntryTexts::reorder(const std::vector<quint32>& order)
{
    std::vector<Span> rows;
    rows.reserve(order.size());
    for (const quint32 index : order)
        rows.push_back(m_rows[index]);
    m_rows = std::move(rows);
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QModelIndex EntryListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || row >= m_texts.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, column);
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_texts.text(index.row());
    return {};
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void EntryListModel::setTexts(EntryTexts texts)
{
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

void EntryListModel::insertTexts(int row, const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    // With 3 rows, a request for row 9 with two texts becomes row 3 and announces rows 3 to 4, the
    // last one included.
    row = std::clamp(row, 0, int(m_texts.size()));
    beginInsertRows(QModelIndex(), row, row + int(texts.size()) - 1);
    m_texts.insert(row, texts);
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
    return row >= 0 && row < count() ? m_model.texts().text(row) : QString();
}

int EntryList::currentRow() const
{
    return currentIndex().row();
}

void EntryList::setCurrentRow(int row)
{
    // An invalid index combined with ClearAndSelect empties the selection, so any row out of range
    // acts like -1.
    const QModelIndex index = row >= 0 && row < count() ? m_model.index(row) : QModelIndex();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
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
    // Encoded once, then matched byte for byte, so case counts and no row is converted.
    const QByteArray bytes = text.toUtf8();
    for (int row = 0; row < count(); ++row)
        if (m_model.texts().at(row) == bytes)
            rows.append(row);
    return rows;
}

} // namespace quillon::widgets
