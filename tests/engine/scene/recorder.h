/*
 * Turns lifecycle callbacks into text that can be compared: each override passes its own name to
 * one helper, which appends "label.Name", so the order of calls can be checked even across several
 * components.
 */
#pragma once
// A component that writes every callback it receives into a shared journal.

#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace testsupport {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(&journal), label_(std::move(label)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  const std::string& Label() const { return label_; }

 private:
  void Note(const char* what) { journal_->push_back(label_ + "." + what); }
  // Not owned. The journal must outlive the component, since OnDestroy still writes to it.
  Journal* journal_;
  std::string label_;
};

}  // namespace testsupport
