#pragma once

#include "core/tasks/taskItem.h"

#include <QAbstractTableModel>
#include <QStringList>

class QMimeData;

// The task list: an ordered list of rows, each a caption and ten sub-item
// texts, of which the first four are shown in the columns "Input File",
// "Length", "Size" and "Status". Row order is join order. The rows are the
// only store; code that works on an entry copies it out with ReadTaskItem and
// back with WriteTaskItem.
class TaskListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int TextsPerRow = 11; // the caption and ten sub-items
    static constexpr int VisibleColumns = 4;

    explicit TaskListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows are dragged within the list to change the join order. A drag
    // carries the row numbers of its own list only, so nothing else can be
    // dropped as rows and the rows never leave the list by a drag.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Moves the dragged rows, in their order, to stand before `row` (the end
    // for -1); the rows and every index a view holds on them move along.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Fills the fields the selector names from row `row`; leaves the others as they were.
    void ReadTaskItem(int row, int selector, ltvItemData& item) const;
    // Writes the texts the selector names into row `row`; never changes `item`.
    void WriteTaskItem(int row, int selector, ltvItemData item);

    // Appends a row with an empty caption and ten empty sub-items; returns its index.
    int appendEmptyRow();
    void removeTaskRow(int row);
    void clearRows();
    // Moves the given rows, keeping their order, so that they stand together
    // before row `before` of the list as it is now (count() for the end).
    // Returns the first row of the moved block; -1 when nothing was moved.
    int moveRowsBefore(QList<int> rows, int before);
    int count() const { return static_cast<int>(m_rows.size()); }

private:
    QList<QStringList> m_rows;
};
