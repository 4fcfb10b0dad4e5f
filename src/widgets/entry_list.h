#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

namespace quillon::widgets {

// The texts of an EntryList, one row each, held in one QStringList: a new list of any length
// goes in as one reset, with nothing made per row.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QStringList& texts() const { return m_texts; }
    void setTexts(QStringList texts);
    void insertTexts(int row, const QStringList& texts);

private:
    QStringList m_texts;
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
    const QStringList& texts() const { return m_model.texts(); }

    int currentRow() const;
    // Makes row current and the only one selected; -1 leaves none current or selected.
    void setCurrentRow(int row);
    // The text of the current row, or "" when none is current.
    QString currentText() const;
    bool isRowSelected(int row) const;

    void clear() { m_model.setTexts({}); }
    void setItems(QStringList texts) { m_model.setTexts(std::move(texts)); }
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
