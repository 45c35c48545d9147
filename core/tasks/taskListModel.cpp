/*
 * Keeps the task list as rows of eleven texts and shows them to Qt views as a four-column table.
 * Text index 0 is the caption and sub-item n sits at n + 1, so selector s reads index s + 1 and
 * view column c shows text c. ReadTaskItem and WriteTaskItem copy between a row and an
 * ltvItemData, with seconds derived from the text on each read. Drags carry the process id, the
 * model's address and sorted rows; the drop checks all three, then moveRowsBefore reorders the
 * rows and the views' persistent indexes.
 */
#include "core/tasks/taskListModel.h"

#include "core/tasks/timeText.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace {

// The text field of a record that a sub-item selector (−1 to 9) addresses.
QString* textField(ltvItemData& item, int selector) {
    // All (-2) and any value outside -1 to 9 get nullptr, which callers take as nothing to do.
    switch (selector) {
    case TaskField::Caption:
        return &item.InputFile;
    case TaskField::Length:
        return &item.LengthText;
    case TaskField::Size:
        return &item.SizeText;
    case TaskField::Status:
        return &item.StatusText;
    case TaskField::Title:
        return &item.TitleText;
    case TaskField::Spare:
        return &item.SpareText;
    case 5:
        return &item.SpareTime1Text;
    case 6:
        return &item.SpareTime2Text;
    case 7:
        return &item.SpareTime3Text;
    case 8:
        return &item.SpareTime4Text;
    case 9:
        return &item.SpareTime5Text;
    default:
        return nullptr;
    }
}

// The seconds field derived from a selector's time text, if it has one.
double* secondsField(ltvItemData& item, int selector) {
    // Caption, Size, Status, Title and Spare have no seconds, so reading them leaves every seconds
    // field alone.
    switch (selector) {
    case TaskField::Length:
        return &item.LengthSeconds;
    case 5:
        return &item.SpareTime1Seconds;
    case 6:
        return &item.SpareTime2Seconds;
    case 7:
        return &item.SpareTime3Seconds;
    case 8:
        return &item.SpareTime4Seconds;
    case 9:
        return &item.SpareTime5Seconds;
    default:
        return nullptr;
    }
}

// The drag format of rows within one list: who made it (the process and the
// list) and the row numbers, which mean nothing to any other list.
const QString RowsMimeType = QStringLiteral("application/x-corvane-task-rows");

// process -1 with no rows is what decodeRows leaves on any failure; canDropMimeData rejects it,
// since its own process id is never -1.
struct DraggedRows {
    qint64 process = -1;
    quint64 list = 0;
    QList<int> rows;
};

QByteArray encodeRows(const DraggedRows& dragged) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << dragged.process << dragged.list << dragged.rows;
    return bytes;
}

DraggedRows decodeRows(const QMimeData* data) {
    DraggedRows dragged;
    if (!data || !data->hasFormat(RowsMimeType))
        return dragged;
    QDataStream in(data->data(RowsMimeType));
    in >> dragged.process >> dragged.list >> dragged.rows;
    // A truncated or foreign payload fails the stream, and the partly read fields are thrown away.
    if (in.status() != QDataStream::Ok)
        return {};
    return dragged;
}

} // namespace

TaskListModel::TaskListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int TaskListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : VisibleColumns;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    // Column c is text c, so the hidden texts 4 to 10 are reachable only through ReadTaskItem.
    if (!index.isValid() || index.row() >= count() || index.column() >= VisibleColumns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[index.row()][index.column()];
    return {};
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Input File"), QStringLiteral("Length"),
                                    QStringLiteral("Size"), QStringLiteral("Status")};
    return titles.value(section);
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
    // Rows are dragged; drops land between rows (the root), never on a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
}

Qt::DropActions TaskListModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions TaskListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList TaskListModel::mimeTypes() const {
    return {RowsMimeType};
}

QMimeData* TaskListModel::mimeData(const QModelIndexList& indexes) const {
    // The model's address names the list, so a drop can tell this model's rows from another list's
    // rows in the same process.
    DraggedRows dragged{QCoreApplication::applicationPid(), reinterpret_cast<quintptr>(this), {}};
    // A row selected across four columns arrives as four indexes but is kept once; the sort below
    // then makes the block keep list order, not selection order.
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.model() == this && !dragged.rows.contains(index.row()))
            dragged.rows << index.row();
    if (dragged.rows.isEmpty())
        return nullptr;
    std::sort(dragged.rows.begin(), dragged.rows.end());
    auto* data = new QMimeData;
    data->setData(RowsMimeType, encodeRows(dragged));
    return data;
}

bool TaskListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int /*column*/, const QModelIndex& parent) const {
    // row -1 is a drop on empty space and is taken as the end; a valid parent is a drop onto a
    // row, and a row beyond count() is no gap between rows.
    if (action != Qt::MoveAction || parent.isValid() || row > count())
        return false;
    const DraggedRows dragged = decodeRows(data);
    if (dragged.process != QCoreApplication::applicationPid() ||
        dragged.list != reinterpret_cast<quintptr>(this) || dragged.rows.isEmpty())
        return false;
    // The list may have shrunk since the drag began; a single row that no longer exists rejects
    // the whole drop.
    return std::all_of(dragged.rows.begin(), dragged.rows.end(),
                       [this](int r) { return r >= 0 && r < count(); });
}

bool TaskListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    // The checks run again, so a call made without canDropMimeData first still moves only this
    // list's existing rows.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The rows are moved here and now. The view then asks to remove the
    // dragged rows, as it does after any move; removeRows is not offered, so
    // that request changes nothing.
    moveRowsBefore(decodeRows(data).rows, row < 0 ? count() : row);
    return true;
}

void TaskListModel::ReadTaskItem(int row, int selector, ltvItemData& item) const {
    const QStringList& texts = m_rows.at(row);
    if (selector == TaskField::All) {
        // Copies all eleven texts, then derives the six seconds values from them; a text that is
        // not a time text gives -1.
        for (int s = TaskField::Caption; s <= TaskField::SpareTime5; ++s)
            *textField(item, s) = texts[s + 1];
        for (int s : {0, 5, 6, 7, 8, 9})
            *secondsField(item, s) = TimeTextToSeconds(*textField(item, s));
        return;
    }
    QString* text = textField(item, selector);
    if (!text)
        return;
    *text = texts[selector + 1];
    if (double* seconds = secondsField(item, selector))
        *seconds = TimeTextToSeconds(*text);
}

void TaskListModel::WriteTaskItem(int row, int selector, ltvItemData item) {
    QStringList& texts = m_rows[row];
    if (selector == TaskField::All) {
        for (int s = TaskField::Caption; s <= TaskField::SpareTime5; ++s)
            texts[s + 1] = *textField(item, s);
        emit dataChanged(index(row, 0), index(row, VisibleColumns - 1));
        return;
    }
    const QString* text = textField(item, selector);
    if (!text)
        return;
    texts[selector + 1] = *text;
    const int column = selector + 1;
    // Only selectors -1 to 2 land on a shown column: Status (2) signals column 3, while Title (3)
    // maps to column 4, which no view shows.
    if (column < VisibleColumns)
        emit dataChanged(index(row, column), index(row, column));
}

int TaskListModel::appendEmptyRow() {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(QStringList(TextsPerRow, QString()));
    endInsertRows();
    return row;
}

void TaskListModel::removeTaskRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void TaskListModel::clearRows() {
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TaskListModel::moveRowsBefore(QList<int> rows, int before) {
    // Sorting and de-duplicating keep the block in list order and let binary_search below find the
    // moved rows; numbers outside the list are dropped silently.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int r) { return r < 0 || r >= count(); });
    if (rows.isEmpty())
        return -1;
    before = std::clamp(before, 0, count());

    // The new order: the rows that stay, with the moved block put in where
    // `before` falls among them.
    QList<int> order; // order[newRow] = oldRow
    for (int r = 0; r < count(); ++r)
        if (!std::binary_search(rows.begin(), rows.end(), r))
            order << r;
    // before shifts down by one for each moved row above it. Example: five rows, rows {1,3},
    // before 4: the rest is [0,2,4], two moved rows lie below 4, so first is 2 and order is
    // [0,2,1,3,4].
    const int first =
        before - static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                                [before](int r) { return r < before; }));
    for (int i = 0; i < rows.size(); ++i)
        order.insert(first + i, rows[i]);
    // A move that keeps every row in place, such as row 2 before 2 or before 3, returns without
    // any signal.
    bool unchanged = true;
    for (int r = 0; r < count() && unchanged; ++r)
        unchanged = order[r] == r;
    if (unchanged)
        return first;

    // Views hear of the change before m_rows is replaced, and persistent indexes must move between
    // the two layout signals.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRowOf(count());
    QList<QStringList> reordered;
    reordered.reserve(count());
    for (int r = 0; r < count(); ++r) {
        // newRowOf inverts order, telling where each old row now stands, which is what the
        // persistent indexes need.
        newRowOf[order[r]] = r;
        reordered << m_rows[order[r]];
    }
    m_rows = std::move(reordered);
    // Selections and current rows of views follow their entries.
    const QModelIndexList held = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : held)
        moved << this->index(newRowOf[index.row()], index.column());
    changePersistentIndexList(held, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return first;
}
