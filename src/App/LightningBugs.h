// LightningBugs: one swarm of small glowing insects hung under a dummy of the scene: ten
// copies of the template insect, each drifting and turning by its own noise, drawn by
// the swarm itself with its glow part added onto what is behind it.
//
// The copies hang in the scene's tree under the dummy but are not registered with the
// scene: the swarm owns them (and their children) and deletes them when it goes, before
// or after the scene. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Object;
class ObjectModifier;
class TuningControl;

class LightningBugs {
public:
    static constexpr int kCopies = 10;

    // The template must have a child: the glow of each copy is its first child.
    LightningBugs(GeomObject* templateObject, Object* dummy);
    LightningBugs(const LightningBugs&) = delete;
    LightningBugs& operator=(const LightningBugs&) = delete;
    ~LightningBugs();

    // The defaults under the prefix, the copies' scale under prefix + ".Scale" and the
    // noise under the fixed "Bugs." names; each handler runs at once.
    void RegisterTuning(TuningControl& tuning, const std::string& prefix);
    // Every mesh of every copy, then mesh 0 of every glow.
    void Draw();

    const std::vector<GeomObject*>& GetBugs() const { return m_Bugs; }
    const std::vector<GeomObject*>& GetGlows() const { return m_Glows; }
    const std::vector<std::shared_ptr<ObjectModifier>>& GetModifiers() const { return m_Modifiers; }

private:
    void AddNoise(GeomObject& copy);
    void RegisterNoise(TuningControl& tuning, ObjectModifier* modifier);

    GeomObject* m_pTemplate;
    // Two per copy: its translation noise, then its rotation noise.
    std::vector<std::shared_ptr<ObjectModifier>> m_Modifiers;
    std::vector<GeomObject*> m_Bugs;
    std::vector<GeomObject*> m_Glows;
    TuningControl* m_pTuning = nullptr;
};
