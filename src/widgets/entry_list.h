#pragma once

#include "platform/file_system.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QListView>
#include <QStringList>

#include <vector>

namespace quillon::widgets {

// Texts kept end to end in one buffer as UTF-8, each row a span of it and the rows in any order:
// a list of any length is one allocation for its bytes and one for its rows.
class EntryTexts
{
public:
    struct Span
    {
        quint32 start = 0;
        quint32 size = 0;
    };

    EntryTexts() = default;
    EntryTexts(QByteArray bytes, std::vector<Span> rows)
        : m_bytes(std::move(bytes)), m_rows(std::move(rows))
    {
    }
    explicit EntryTexts(const QStringList& texts);

    qsizetype size() const { return qsizetype(m_rows.size()); }
    QByteArrayView at(qsizetype row) const
    {
        const Span span = m_rows[std::size_t(row)];
        return QByteArrayView(m_bytes).sliced(span.start, span.size);
    }
    // Read as file names are.
    QString text(qsizetype row) const { return platform::fileNameText(at(row)); }
    std::vector<QByteArrayView> views() const;

    void insert(qsizetype row, const QStringList& texts);
    // The rows in the order given: row k becomes the row that was order[k].
    void reorder(const std::vector<quint32>& order);

private:
    QByteArray m_bytes;
    std::vector<Span> m_rows;
};

// The texts of an EntryList, one row each: a new list of any length goes in as one reset, with
// nothing made per row.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view asks for every row's index while it lays the rows out: answered without the
    // calls back into the model that the base class makes.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const EntryTexts& texts() const { return m_texts; }
    void setTexts(EntryTexts texts);
    void insertTexts(int row, const QStringList& texts);

private:
    EntryTexts m_texts;
};

// A single-column list box of texts, with the calls of a list widget that the program uses;
// rows are numbered from 0, and -1 is no row.
class EntryList : public QListView
{
    Q_OBJECT

public:
    explicit EntryList(QWidget* parent = nullptr);

    int count() const { return int(m_model.texts().size()); }
    // The text of row, or "" when there is no such row.
    QString text(int row) const;

    int currentRow() const;
    // Makes row current and the only one selected; -1 leaves none current or selected.
    void setCurrentRow(int row);
    bool isRowSelected(int row) const;

    void clear() { m_model.setTexts({}); }
    void setItems(EntryTexts texts) { m_model.setTexts(std::move(texts)); }
    void setItems(const QStringList& texts) { m_model.setTexts(EntryTexts(texts)); }
    void addItem(const QString& text) { insertItems(count(), {text}); }
    void addItems(const QStringList& texts) { insertItems(count(), texts); }
    void insertItem(int row, const QString& text) { insertItems(row, {text}); }
    void insertItems(int row, const QStringList& texts) { m_model.insertTexts(row, texts); }

    QRect visualItemRect(int row) const;
    void scrollToItem(int row, ScrollHint hint = EnsureVisible);
    // The rows whose text equals text.
    QList<int> findItems(const QString& text) const;

signals:
    void itemDoubleClicked(int row);

private:
    EntryListModel m_model;
};

} // namespace quillon::widgets
