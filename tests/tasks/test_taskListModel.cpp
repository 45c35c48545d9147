/*
 * Tests TaskListModel, the table model holding one task record per row, both through ReadTaskItem
 * and WriteTaskItem with field selectors and through the drag-and-drop calls a view uses to
 * reorder rows. fullRecord gives each tag its own texts, so comparing every text of a row shows
 * which fields moved or changed. Several tests attach QAbstractItemModelTester, which turns any
 * broken model rule or wrong signal into a test failure.
 */
#include "core/tasks/taskListModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QUrl>

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Most texts carry the tag, so records of different tags differ there; LengthText, SpareTime1Text
// and SpareTime5Text are time texts that the model turns into seconds.
ltvItemData fullRecord(const QString& tag) {
    ltvItemData item;
    item.InputFile = QStringLiteral("/videos/") + tag + QStringLiteral(".avi");
    item.LengthText = QStringLiteral("00:00:07.5");
    item.SizeText = QStringLiteral("720x480");
    item.StatusText = QStringLiteral("OK");
    item.TitleText = tag;
    item.SpareText = tag + QStringLiteral("-spare");
    item.SpareTime1Text = QStringLiteral("01:00:00");
    item.SpareTime2Text = tag + QStringLiteral("-2");
    item.SpareTime3Text = tag + QStringLiteral("-3");
    item.SpareTime4Text = tag + QStringLiteral("-4");
    item.SpareTime5Text = QStringLiteral("00:00:01");
    return item;
}

// A list of rows tagged by letter, e.g. "abcde".
void fill(TaskListModel& model, const QString& tags) {
    // Each tag gets an empty row appended first and its whole record written into it.
    for (QChar tag : tags)
        model.WriteTaskItem(model.appendEmptyRow(), TaskField::All, fullRecord(tag));
}

// The tags of the rows in list order.
QString order(const TaskListModel& model) {
    QString tags;
    for (int row = 0; row < model.count(); ++row) {
        ltvItemData item;
        // The Title selector fills TitleText, which holds the tag.
        model.ReadTaskItem(row, TaskField::Title, item);
        tags += item.TitleText;
    }
    return tags;
}

// Every column of the rows whose tags are given, as a view hands a selection to a drag.
QModelIndexList indexesOf(const TaskListModel& model, const QString& tags) {
    QModelIndexList indexes;
    for (QChar tag : tags)
        for (int column = 0; column < TaskListModel::VisibleColumns; ++column)
            indexes << model.index(order(model).indexOf(tag), column);
    return indexes;
}

// The eleven texts in selector order: singleSelectors relies on selector s addressing index s+1,
// so InputFile is index 0 and Status is index 3.
QStringList texts(const ltvItemData& i) {
    return {i.InputFile,      i.LengthText,     i.SizeText,       i.StatusText,
            i.TitleText,      i.SpareText,      i.SpareTime1Text, i.SpareTime2Text,
            i.SpareTime3Text, i.SpareTime4Text, i.SpareTime5Text};
}

} // namespace

class TestTaskListModel final : public QObject {
    Q_OBJECT
private slots:
    void wholeRecordRoundTripsWithDerivedSeconds() {
        TaskListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.WriteTaskItem(model.appendEmptyRow(), TaskField::All,
                            fullRecord(QStringLiteral("a")));
        ltvItemData read;
        model.ReadTaskItem(0, TaskField::All, read);
        QCOMPARE(texts(read), texts(fullRecord(QStringLiteral("a"))));
        // "00:00:07.5" reads as 7.5 seconds and "01:00:00" as 3600.
        QCOMPARE(read.LengthSeconds, 7.5);
        QCOMPARE(read.SpareTime1Seconds, 3600.0);
        QCOMPARE(read.SpareTime2Seconds, -1.0); // not a time text
        QCOMPARE(read.SpareTime5Seconds, 1.0);
        // Column 0 shows the input file and column 3 the status; header 1 is "Length".
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), read.InputFile);
        QCOMPARE(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("OK"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Length"));
    }

    void emptySpareTimesReadAsMinusOne() {
        TaskListModel model;
        ltvItemData item;
        item.InputFile = QStringLiteral("/v/a.avi");
        item.LengthText = QStringLiteral("00:03:25.4");
        model.WriteTaskItem(model.appendEmptyRow(), TaskField::All, item);
        ltvItemData read;
        model.ReadTaskItem(0, TaskField::All, read);
        // "00:03:25.4" is 3 × 60 + 25.4 = 205.4 seconds.
        QCOMPARE(read.LengthSeconds, 205.4);
        // Every spare time left empty reads as -1.
        for (double s : {read.SpareTime1Seconds, read.SpareTime2Seconds, read.SpareTime3Seconds,
                         read.SpareTime4Seconds, read.SpareTime5Seconds})
            QCOMPARE(s, -1.0);
    }

    // Each selector touches its own text only, in both directions.
    void singleSelectors_data() {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("textIndex"); // -1: no text at all
        // Selectors -1 through 9 each address text index s+1; 10 and -3 lie outside that range and
        // must touch nothing.
        for (int s = -1; s <= 9; ++s)
            QTest::newRow(qPrintable(QStringLiteral("selector %1").arg(s))) << s << s + 1;
        QTest::newRow("selector 10 does nothing") << 10 << -1;
        QTest::newRow("selector -3 does nothing") << -3 << -1;
    }
    void singleSelectors() {
        QFETCH(int, selector);
        QFETCH(int, textIndex);
        TaskListModel model;
        model.WriteTaskItem(model.appendEmptyRow(), TaskField::All,
                            fullRecord(QStringLiteral("old")));

        // Write: only the addressed text of the row changes.
        model.WriteTaskItem(0, selector, fullRecord(QStringLiteral("new")));
        ltvItemData stored;
        model.ReadTaskItem(0, TaskField::All, stored);
        QStringList expected = texts(fullRecord(QStringLiteral("old")));
        if (textIndex >= 0)
            expected[textIndex] = texts(fullRecord(QStringLiteral("new")))[textIndex];
        QCOMPARE(texts(stored), expected);

        // Read: only the addressed field of the caller's record changes.
        ltvItemData record = fullRecord(QStringLiteral("caller"));
        record.LengthSeconds = 42;
        model.ReadTaskItem(0, selector, record);
        QStringList afterRead = texts(fullRecord(QStringLiteral("caller")));
        if (textIndex >= 0)
            afterRead[textIndex] = expected[textIndex];
        QCOMPARE(texts(record), afterRead);
        // Only the Length selector also sets LengthSeconds, to 7.5 from the stored "00:00:07.5";
        // otherwise the caller's 42 stays.
        QCOMPARE(record.LengthSeconds, selector == TaskField::Length ? 7.5 : 42.0);
    }

    void statusWriteChangesOnlyTheStatusColumn() {
        TaskListModel model;
        for (const char* tag : {"a", "b"})
            model.WriteTaskItem(model.appendEmptyRow(), TaskField::All,
                                fullRecord(QLatin1String(tag)));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        ltvItemData status;
        status.StatusText = QStringLiteral("Converting");
        model.WriteTaskItem(1, TaskField::Status, status);
        // Exactly one dataChanged, whose first index is row 1, column 3, the status cell.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 3));
        ltvItemData a, b;
        model.ReadTaskItem(0, TaskField::All, a);
        model.ReadTaskItem(1, TaskField::All, b);
        // Row a and row b's other texts stay as written.
        QCOMPARE(texts(a), texts(fullRecord(QStringLiteral("a"))));
        QStringList expected = texts(fullRecord(QStringLiteral("b")));
        expected[3] = QStringLiteral("Converting");
        QCOMPARE(texts(b), expected);
    }

    void removeAndClearKeepTheOthersInOrder() {
        TaskListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char* tag : {"a", "b", "c"})
            model.WriteTaskItem(model.appendEmptyRow(), TaskField::All,
                                fullRecord(QLatin1String(tag)));
        // Removing row 1 moves c up into row 1.
        model.removeTaskRow(1);
        ltvItemData second;
        // The Caption selector is enough to fill InputFile.
        model.ReadTaskItem(1, TaskField::Caption, second);
        QCOMPARE(second.InputFile, QStringLiteral("/videos/c.avi"));
        model.clearRows();
        QCOMPARE(model.count(), 0);
    }

    // Rows dragged within the list land together where they are dropped, in
    // their order, whole records included; whatever a view holds on them (its
    // selection, its current row) goes with them.
    void dragMovesRows_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<int>("dropRow"); // the row dropped before; -1 below the last row
        QTest::addColumn<QString>("after");
        // b and c are dropped before row 4, which is e, so they land between d and e: adbce.
        QTest::newRow("block down") << "bc" << 4 << "adbce";
        QTest::newRow("block to the top") << "cd" << 0 << "cdabe";
        // A drop row of -1 and a drop row of 5, just past the last row, both put the block at the
        // end.
        QTest::newRow("block below the last row") << "ab" << -1 << "cdeab";
        QTest::newRow("block before the end") << "ab" << 5 << "cdeab";
        QTest::newRow("one row down by one") << "a" << 2 << "bacde";
        // a and e gather before c, in their list order: b, a, e, c, d.
        QTest::newRow("scattered rows gather") << "ae" << 2 << "baecd";
        // Dropping bc before c itself, or before d just below it, leaves the order unchanged.
        QTest::newRow("dropped inside itself") << "bc" << 2 << "abcde";
        QTest::newRow("dropped just below itself") << "bc" << 3 << "abcde";
    }
    void dragMovesRows() {
        QFETCH(QString, dragged);
        QFETCH(int, dropRow);
        QFETCH(QString, after);
        TaskListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, QStringLiteral("abcde"));
        // Persistent indexes stand for what a view holds on the rows, such as its selection and
        // current row; after the move they must point at rows carrying dragged tags.
        QList<QPersistentModelIndex> held;
        for (const QModelIndex& index : indexesOf(model, dragged))
            held << index;

        // mimeData hands back a new object owned by the caller; unique_ptr deletes it.
        std::unique_ptr<QMimeData> data(model.mimeData(indexesOf(model, dragged)));
        QVERIFY(data);
        QVERIFY(model.canDropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex()));
        QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex()));

        QCOMPARE(order(model), after);
        for (int row = 0; row < model.count(); ++row) {
            ltvItemData item;
            model.ReadTaskItem(row, TaskField::All, item);
            // The whole record of each row must match its tag, not just the title.
            QCOMPARE(texts(item), texts(fullRecord(after.at(row))));
        }
        for (const QPersistentModelIndex& index : held)
            QVERIFY(dragged.contains(after.at(index.row())));
        // The view's removal of the dragged rows after a move finds nothing to remove.
        QVERIFY(!model.removeRows(held.first().row(), 1));
        QCOMPARE(order(model), after);
    }

    // Only rows of this very list, moved, between rows, are taken.
    void foreignDropsAreRefused_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("copied instead of moved") << "copy";
        QTest::newRow("onto a row") << "onto";
        QTest::newRow("below the end") << "beyond";
        QTest::newRow("rows of another list") << "other";
        QTest::newRow("files from outside") << "files";
        QTest::newRow("a row that has gone") << "gone";
    }
    void foreignDropsAreRefused() {
        QFETCH(QString, what);
        TaskListModel model;
        fill(model, QStringLiteral("abcde"));
        TaskListModel other;
        fill(other, QStringLiteral("abcde"));
        // Drag data for row e, shared by the cases; each case then changes one thing.
        std::unique_ptr<QMimeData> data(model.mimeData(indexesOf(model, QStringLiteral("e"))));
        Qt::DropAction action = Qt::MoveAction;
        int row = 0;
        QModelIndex parent;
        if (what == QLatin1String("copy"))
            action = Qt::CopyAction;
        else if (what == QLatin1String("onto"))
            parent = model.index(1, 0);
        else if (what == QLatin1String("beyond"))
            row = 6;
        else if (what == QLatin1String("other"))
            data.reset(other.mimeData(indexesOf(other, QStringLiteral("e"))));
        else if (what == QLatin1String("files")) {
            data = std::make_unique<QMimeData>();
            data->setUrls({QUrl::fromLocalFile(QStringLiteral("/videos/x.avi"))});
        } else if (what == QLatin1String("gone"))
            model.removeTaskRow(4);
        const QString before = order(model);
        QVERIFY(!model.canDropMimeData(data.get(), action, row, 0, parent));
        QVERIFY(!model.dropMimeData(data.get(), action, row, 0, parent));
        // A refused drop must leave the order as it was.
        QCOMPARE(order(model), before);
    }

    void rowsAreDraggedNotDroppedOn() {
        TaskListModel model;
        fill(model, QStringLiteral("ab"));
        // Items can be dragged but not dropped on; only the root accepts drops, so drops always
        // land between rows.
        QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsDragEnabled);
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsDropEnabled));
        QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QCOMPARE(model.supportedDropActions(), Qt::MoveAction);
        // An empty index list gives no drag data at all.
        QVERIFY(!model.mimeData({}));
    }
};

// QTEST_MAIN creates the application object the test environment asks for, unlike the GUI-less
// main of the other two test files.
QTEST_MAIN(TestTaskListModel)
#include "test_taskListModel.moc"
