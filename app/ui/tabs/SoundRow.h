#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace bellwick {

// One line of the Sounds tab: the name, the file type, "Built-in" for the application's own
// sounds, and the icon buttons Preview, Rename (custom sounds only) and Delete. The list keeps a
// few of these and binds them to whatever rows are on screen.
class SoundRow final : public QWidget {
  public:
    struct Actions {
        std::function<void()> onPlay;
        std::function<void()> onRename;  // none for built-ins
        std::function<void()> onDelete;
    };

    explicit SoundRow(QWidget* parent = nullptr);

    void bind(const QString& name, const QString& extension, bool isBuiltIn, Actions actions);

    const QString& name() const { return name_; }
    bool isBuiltIn() const { return isBuiltIn_; }
    QToolButton& previewButton() { return *play_; }
    QToolButton& renameButton() { return *rename_; }
    QToolButton& deleteButton() { return *delete_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString name_;
    bool isBuiltIn_ = false;
    Actions actions_;
    QLabel* nameLabel_;
    QLabel* extension_;
    QLabel* builtIn_;
    QToolButton* play_;
    QToolButton* rename_;
    QToolButton* delete_;
};

}  // namespace bellwick
