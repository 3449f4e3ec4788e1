#pragma once

#include <QWidget>

// A top-level form. Besides being a window it announces the moments a non-visual component may
// take over: just before its first show, a close request, and the start of its destruction
// (while all its controls still exist).
class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  bool Shown() const { return shown_; }
  // Called once the form description has been loaded: every component with an invokable
  // "Loaded" method gets to finish its set-up, as after streaming a form.
  void FormLoaded();

 signals:
  // Emitted once, before the window first becomes visible.
  void BeforeFirstShow(TForm* form);
  // A close request; a receiver may clear canClose.
  void CloseQuery(TForm* form, bool& canClose);
  // Emitted at the start of destruction; the form's controls still exist.
  void Destroying(TForm* form);

 protected:
  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool shown_ = false;
};
