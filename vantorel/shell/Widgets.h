#pragma once
// Small controls the window design expects and Qt lacks.
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>

class QTreeView;

// A text box with a browse button; the design's file-name and folder boxes.
class TFileEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Mode { File, Folder };
    explicit TFileEdit(Mode mode, QWidget *parent = nullptr);
    Mode mode() const { return mode_; }
signals:
    // A file or folder was picked in the dialog (the text already holds it).
    void afterDialog(const QString &path);
private:
    void browse();
    Mode mode_;
};

// The sixteen standard colours with a swatch each; the index is what the settings keep.
class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget *parent = nullptr);
    QColor selected() const;
    static QColor colorAt(int index);
};

// A picture that reports clicks (cover, screenshot thumbnails, platform pictures).
class TImage : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// The selected row of a list (column 0): the current row when it is selected, else the first
// selected one; an invalid index when none is selected.
QModelIndex SelectedRow(const QTreeView *list);

// A title or name for a menu item or button, whose "&" would otherwise mark a shortcut key:
// every "&" doubled, so it is shown as it is.
QString ShownLiterally(const QString &text);
