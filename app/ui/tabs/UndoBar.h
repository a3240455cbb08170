#pragma once

#include <QFrame>
#include <filesystem>
#include <functional>

#include "settings/Setting.h"

class QLabel;
class QToolButton;

namespace bellwick {

class SoundUndo;

// The inline note after a removal, "Removed “Thud” · Undo", with a button that closes it. It
// shows while the removal can be taken back, and holds the offer open while the pointer rests
// on it or the keyboard is in it, so a slow reader or a screen reader user is not hurried.
class UndoBar final : public QFrame {
    Q_OBJECT

  public:
    using Undone = std::function<void(const std::filesystem::path& restored)>;

    UndoBar(SoundUndo& undo, Undone undone, QWidget* parent);

    static QString message(const QString& name);
    QLabel& text() { return *text_; }
    QToolButton& undoButton() { return *undo_; }
    QToolButton& closeButton() { return *close_; }
    void takeBack();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();
    void holdWhileUsed();

    SoundUndo& offer_;
    Undone undone_;
    QLabel* text_;
    QToolButton* undo_;
    QToolButton* close_;
    bool pointerIn_ = false;
    Subscription observation_;
};

}  // namespace bellwick
