#pragma once
// FlowReports: what the level director tells the flow controller of the mission scene. The flow
// controller (shell/GameManagerMaster) implements it on its object; the director finds it there
// and never sees the flow controller's class. (Success travels through LevelState's cleared flag.)

namespace pw {

class FlowReports {
public:
    /// The running mission is lost: the flow controller opens its failure popup on its next frame.
    virtual void reportFailure() = 0;

protected:
    ~FlowReports() = default;
};

} // namespace pw
