#pragma once

#include <QFrame>
#include <QPointer>
#include <map>

// A panel with the classic two bevels. Unlike a disabled Qt widget, a panel whose PanelEnabled
// is off keeps its children's normal look: they only stop reacting to the mouse, the keyboard,
// their accelerators and the focus.
class TPanel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(TBevel BevelInner READ BevelInner WRITE setBevelInner)
  Q_PROPERTY(TBevel BevelOuter READ BevelOuter WRITE setBevelOuter)
  Q_PROPERTY(bool PanelEnabled READ PanelEnabled WRITE setPanelEnabled)

 public:
  enum TBevel { bvNone, bvLowered, bvRaised };
  Q_ENUM(TBevel)

  explicit TPanel(QWidget* parent = nullptr);

  TBevel BevelInner() const { return inner_; }
  void setBevelInner(TBevel bevel);
  TBevel BevelOuter() const { return outer_; }
  void setBevelOuter(TBevel bevel);
  bool PanelEnabled() const { return enabled_; }
  void setPanelEnabled(bool enabled);
  // True when input reaches widget: no panel between it and its window is switched off.
  static bool Reacts(const QWidget* widget);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void Guard(QWidget* widget);
  void ApplyFocusPolicies();

  TBevel inner_ = bvNone;
  TBevel outer_ = bvRaised;
  bool enabled_ = true;
  std::map<QWidget*, Qt::FocusPolicy> savedPolicies_;
};
