#pragma once
// The crowd that moves the NavAgents, private to platform/nav (game code never includes it).
// It is built from DetourCrowd's parts (path corridor, local boundary, obstacle avoidance) and
// Detour's navmesh queries, and does what dtCrowd::update does for agents on a navmesh that does
// not change under it (a new bake makes a new crowd), with the work that need not happen every
// frame done when it matters:
//  - a path is planned in full in the update after it was asked for,
//  - the corners ahead are found again when the corridor changed, when the agent has come half
//    the way to its first corner or turned away from it, and otherwise every few frames (the
//    agents take turns),
//  - each agent looks for neighbours in a grid every few frames (in turns), keeping those within
//    its range plus a margin no two agents can close before its next look, and picks the nearest
//    from that short list every frame,
//  - the walls nearby are gathered only for agents that steer round others,
//  - the push apart of touching agents visits again only agents that (or whose neighbours) moved.
// The steps in which each agent reads only what the step before left (its path, neighbours,
// corners and steering; its avoidance; its move along the surface) are spread over helper
// threads once the crowd is large enough to gain from them; an agent's result does not depend on
// the thread that works it out, so the crowd moves the same on any number of threads.
// The agent records are Detour's dtCrowdAgent, so the agent side reads them as dtCrowd made them.

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include "platform/nav/detail/NavWorkers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pw::nav_detail {

class NavCrowd {
public:
    /// `query` outlives the crowd. `threads`: how many threads share the crowd's steps (the
    /// caller included); 0 picks a few when the crowd is large enough to gain from them.
    NavCrowd(int maxAgents, dtNavMeshQuery& query, int threads = 0);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    [[nodiscard]] const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int) const { return &avoidParams_; }
    /// Agents steer round others only while a neighbour is on a course to come near within the
    /// avoidance horizon (see onCollisionCourse); the rest take the velocity they want.
    void setAvoidOnlyOnCourse(bool on) { avoidOnlyOnCourse_ = on; }
    void setObstacleAvoidanceParams(int, const dtObstacleAvoidanceParams* p) { avoidParams_ = *p; }

    /// The slot of the new agent placed on the navmesh near `pos`, or -1 when the crowd is full.
    [[nodiscard]] int addAgent(const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(int idx);
    void updateAgentParameters(int idx, const dtCrowdAgentParams* params);
    /// The record of a slot (active or not), or null out of range.
    [[nodiscard]] const dtCrowdAgent* getAgent(int idx) const;
    [[nodiscard]] dtCrowdAgent* getEditableAgent(int idx);
    /// Asks for a path to `pos` on polygon `ref`; it is planned in the next update.
    bool requestMoveTarget(int idx, dtPolyRef ref, const float* pos);
    bool resetMoveTarget(int idx);
    /// One step of `dt` seconds for every agent.
    void update(float dt);

private:
    /// What the crowd keeps per agent besides Detour's record.
    struct Extra {
        bool cornersDirty = true;       ///< the corridor changed since the corners were found
        std::uint32_t cornersFrame = 0; ///< update that found them
        float cornerDir[2] = {0, 0}; ///< first corner seen from the agent when found, units
        bool neighboursFresh = false;
        bool looksNow = false; ///< looks for neighbours in this update
        bool avoidsNow = false; ///< steers round its neighbours in this update
        bool plansNow = false;    ///< plans the path it asked for in this update
        bool reshapesNow = false; ///< re-plans the start of its path in this update
        float neighboursAt[2] = {0, 0}; ///< where the agent was at its last look (x, z), units
        std::vector<int> candidates; ///< agents within the range plus the margin
        bool moved = false; ///< pushed in the last collision pass
    };

    /// What a thread needs of its own: Detour's queries keep scratch state between their calls.
    struct Lane {
        dtNavMeshQuery* query = nullptr;
        dtObstacleAvoidanceQuery* avoid = nullptr;
    };

    [[nodiscard]] bool onCollisionCourse(int idx) const;
    void planPath(dtCrowdAgent& ag, Extra& ex, dtNavMeshQuery& query);
    /// Picks the agent that re-plans the start of its path in this update.
    void pickTopology(float dt);
    void buildGrid(float cell);
    void refreshCandidates(int idx, float margin);
    void pickNeighbours(int idx);
    void findCorners(int idx, dtNavMeshQuery& query);
    void optimizeVisibility(int idx, dtNavMeshQuery& query);
    void steer(dtCrowdAgent& ag);
    void avoid(dtCrowdAgent& ag, const Lane& lane);
    void resolveCollisions();
    void moveOnSurface(int idx, dtNavMeshQuery& query);
    /// Calls fn(slot, lane) for every active agent, over the threads when the crowd shares them.
    template <class Fn>
    void forEachActive(Fn fn);
    /// Makes the helper threads and their lanes when this update shares its steps.
    void prepareThreads();

    dtNavMeshQuery& query_;
    dtQueryFilter filter_;
    std::unique_ptr<dtCrowdAgent[]> agents_;
    std::vector<Extra> extra_;
    std::vector<int> active_; ///< slots of the active agents, this frame
    int maxAgents_ = 0;
    int maxPath_ = 256;
    // Where the agents are this frame, by slot (height < 0: not walking), and the grid of cells
    // that finds the ones near a point.
    std::vector<float> px_, py_, pz_, ph_;
    /// The velocities (x, z) every active agent had and wanted at the end of the last update.
    std::vector<float> vx_, vz_, dvx_, dvz_;
    bool avoidOnlyOnCourse_ = false;
    float cell_ = 1, gridMinX_ = 0, gridMinZ_ = 0;
    int gridW_ = 1, gridH_ = 1;
    std::vector<int> cellStart_, cellItems_, cellOf_, cellFill_;
    dtObstacleAvoidanceQuery* avoidQuery_ = nullptr;
    dtObstacleAvoidanceParams avoidParams_{};
    int threadsAsked_ = 0, threadsUsed_ = 1;
    int threadCap_ = 0;             ///< threads a crowd left to choose uses at most for now (0: not yet chosen)
    std::uint32_t calmSince_ = 0;   ///< update of the last change of threadCap_
    std::unique_ptr<NavWorkers> workers_;
    std::vector<Lane> lanes_; ///< lane 0 is the calling thread's: query_ and avoidQuery_
    std::uint32_t frame_ = 0;
    bool refreshAll_ = false; ///< an agent joined: every agent looks for neighbours next update
};

} // namespace pw::nav_detail
