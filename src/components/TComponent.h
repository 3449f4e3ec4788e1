#pragma once

// A non-visual component of a form: once the form description has been loaded, the form calls
// Loaded so that the component can finish its set-up against the form's other components.
class TComponent {
 public:
  virtual void Loaded() = 0;

 protected:
  TComponent() = default;
  TComponent(const TComponent&) = default;
  TComponent& operator=(const TComponent&) = default;
  ~TComponent() = default;
};
