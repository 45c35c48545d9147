/*
 * Implements the file dialog interface with modal QFileDialogs made on the stack, each run by
 * exec(); a cancel gives an empty result.
 */
#include "gui/mainwindow/fileDialogs.h"

#include "core/base/programInfo.h"

#include <QFileDialog>

QStringList QtFileDialogs::openVideoFiles(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilter(ToQtFilter(OpenDialogFilter()));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtFileDialogs::saveOutputFile(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilter(ToQtFilter(SaveDialogFilter()));
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    // An accepted dialog with no selection also counts as a cancel, so first() is never called on
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
