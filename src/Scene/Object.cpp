/*
 * Implements a scene node: its place in the hierarchy, its local and world matrices, its modifiers
 * and its metadata. UpdateHierarchy carries each frame downwards: it applies the node's modifiers
 * to its finished world matrix, then animates, transforms and descends into each child, so
 * children inherit the modified matrix. A node's own world matrix must therefore be current before
 * UpdateHierarchy is called on it. Static nodes skip the transform until something makes them
 * dynamic. Nodes refer to each other by plain pointers, which AddChild, RemoveChild and the
 * destructor keep in step. Free helpers blend, split and print matrices.
 */
#include "Engine/Scene/Object.h"

#include "Engine/Graphics/CurrentView.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeometryMath.h"
#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <algorithm>

// The billboard camera is the current-view record's camera.
Camera* Object::GetBillboardCamera()
{
    // Gives null when the current view's camera is not a Camera.
    return dynamic_cast<Camera*>(GetCurrentView().camera);
}

void Object::SetBillboardCamera(Camera* camera)
{
    GetCurrentView().camera = camera;
}

void* Object::operator new(size_t size)
{
    // Nodes are aligned to 16 bytes, and operator delete must pass the same alignment, as the
    // aligned forms of new and delete belong together.
    return ::operator new (size, std::align_val_t{16});
}

void Object::operator delete(void* pointer)
{
    ::operator delete (pointer, std::align_val_t{16});
}

Object::Object(const std::string& name)
    : m_AnimationTimer(1.0f, 0.0, GetGlobalTimer()), m_Name(name),
      m_KeyMatrices(std::make_shared<MatrixVector>()), m_KeyTimes(std::make_shared<std::vector<float>>())
{
    D3DXMatrixIdentity(&m_LocalMatrix);
    D3DXMatrixIdentity(&m_WorldMatrix);
    D3DXMatrixIdentity(&m_BlendStartMatrix);
    // The table starts with one entry that names key 0.
    m_TickTable.push_back(0);
}

// The key lists are shared with the source, not duplicated: adding or clearing keys on either node
// shows on both until DetachAnimationKeys gives one its own lists.
Object::Object(const Object& source, const std::string& name)
    : m_LocalMatrix(source.m_LocalMatrix), m_WorldMatrix(source.m_WorldMatrix),
      m_BlendStartMatrix(source.m_BlendStartMatrix), m_bPlaying(source.m_bPlaying),
      m_RepeatCount(source.m_RepeatCount), m_fDuration(source.m_fDuration), m_fStartTime(source.m_fStartTime),
      m_bReturnToStart(source.m_bReturnToStart), m_fLastTimerReading(source.m_fLastTimerReading),
      m_AnimationTimer(source.m_AnimationTimer), m_bStartWithParent(source.m_bStartWithParent),
      m_bBlending(source.m_bBlending), m_fBlendTime(source.m_fBlendTime), m_bStatic(source.m_bStatic),
      m_Name(name), m_PendingModifiers(source.m_PendingModifiers), m_pParent(source.m_pParent),
      m_ParentName(source.m_ParentName), m_AnimTimeStart(source.m_AnimTimeStart),
      m_AnimTimeEnd(source.m_AnimTimeEnd), m_KeyMatrices(source.m_KeyMatrices), m_KeyTimes(source.m_KeyTimes),
      m_fTickLength(source.m_fTickLength), m_TickTable(source.m_TickTable),
      m_bHasChildren(source.m_bHasChildren), m_bBillboard(source.m_bBillboard),
      m_bUprightBillboard(source.m_bUprightBillboard), m_bCameraUpBillboard(source.m_bCameraUpBillboard),
      m_fPreviousAnimationTime(source.m_fPreviousAnimationTime),
      m_AnimationCallbacks(source.m_AnimationCallbacks), m_bReversed(source.m_bReversed),
      m_bDebugDraw(source.m_bDebugDraw), m_Metadata(source.m_Metadata)
{
    // The copy starts without children; it joins the source's parent as its last child.
    m_bHasChildren = false;
    // m_pParent already holds the source's parent, so AddChild first asks that parent to remove
    // this node. It is not in the list yet, so that call changes nothing.
    if (m_pParent != nullptr)
        m_pParent->AddChild(this);
}

Object::~Object()
{
    // The scene may delete a node before or after its parent and children: neither keeps
    // a pointer to it.
    if (m_pParent != nullptr && m_bListedByParent)
        m_pParent->RemoveChild(this);
    // Children are unlinked, not deleted. They live on as nodes without a parent.
    for (Object* child : m_Children) {
        if (child->m_pParent == this)
            child->m_pParent = nullptr;
        child->m_bListedByParent = false;
    }
}

// --- hierarchy ----------------------------------------------------------------------------

void Object::AddChild(Object* child)
{
    // Leaving the old parent first keeps a node out of two child lists. Adding a child to the
    // parent it already has moves it to the end instead of listing it twice.
    if (child->m_pParent != nullptr)
        child->m_pParent->RemoveChild(child);
    m_bHasChildren = true;
    child->m_pParent = this;
    child->m_ParentName = m_Name;
    child->m_bListedByParent = true;
    m_Children.push_back(child);
}

void Object::RemoveChild(Object* child)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return;
    m_Children.erase(found);
    // UpdateHierarchy skips the children when this flag is false, so it has to follow the list.
    m_bHasChildren = !m_Children.empty();
    // The child keeps its parent pointer, but must not reach back when it goes.
    if (std::find(m_Children.begin(), m_Children.end(), child) == m_Children.end())
        child->m_bListedByParent = false;
}

// Visits all direct children before going deeper into each one; the node itself is not passed. For
// children A and B, where A has A1 and B has B1, the order is A, B, A1, B1. The callback must not
// add or remove children in a list being walked, since that invalidates the loop.
void Object::ForEachDescendant(const std::function<void(Object*)>& callback)
{
    for (Object* child : m_Children)
        callback(child);
    for (Object* child : m_Children)
        child->ForEachDescendant(callback);
}

void Object::PrintHierarchy(const std::string& prefix)
{
    LogPrintf("%s%s\n", prefix.c_str(), m_Name.c_str());
    for (Object* child : m_Children)
        child->PrintHierarchy(prefix + "\t");
}

// --- state --------------------------------------------------------------------------------

const float* Object::GetPosition()
{
    // Points at the translation row inside the matrix, so x, y and z can be read in sequence. The
    // values change with the next transform, and the pointer is valid only while the node lives.
    return &m_WorldMatrix._41;
}

const float* Object::GetLocalPosition()
{
    return &m_LocalMatrix._41;
}

void Object::MakeDynamic()
{
    // The whole subtree has to follow: a static descendant would skip UpdateTransform and stay
    // behind when this node moves.
    m_bStatic = false;
    for (Object* child : m_Children)
        child->MakeDynamic();
}

bool Object::SetDebugDraw(bool on)
{
    m_bDebugDraw = on;
    return true;
}

void Object::SetLocalPosition(const float* position)
{
    m_LocalMatrix._41 = position[0];
    m_LocalMatrix._42 = position[1];
    m_LocalMatrix._43 = position[2];
    m_bStatic = false;
}

void Object::SetLocalMatrix(const D3DXMATRIX& matrix)
{
    m_LocalMatrix = matrix;
    // A static node would ignore the new matrix, because UpdateTransform returns early for it.
    if (m_bStatic)
        MakeDynamic();
    OnMatrixChanged();
}

// --- update -------------------------------------------------------------------------------

void Object::UpdateHierarchy()
{
    if (m_bDebugDraw)
        DrawDebug();
    // Apply must not call AddModifier or RemoveModifier on this node, as changing the list would
    // invalidate the loop. AddModifierDeferred is the way to add one from here.
    for (ObjectModifier* modifier : m_Modifiers)
        modifier->Apply(this);
    // Joined after the loop, so a deferred modifier is first applied in the next update.
    if (!m_PendingModifiers.empty()) {
        m_Modifiers.insert(m_Modifiers.end(), m_PendingModifiers.begin(), m_PendingModifiers.end());
        m_PendingModifiers.clear();
    }
    if (!m_bHasChildren)
        return;
    for (Object* child : m_Children) {
        // The order matters: the transform needs the parent's finished world matrix, and the
        // child's modifiers and children in turn need the child's.
        child->UpdateAnimation();
        child->UpdateTransform(m_WorldMatrix);
        child->UpdateHierarchy();
    }
}

void Object::UpdateTransform(const D3DXMATRIX& parentWorld)
{
    if (m_bStatic)
        return;
    // The step may write a new local matrix, so it comes before the multiply that reads it.
    StepAnimation();
    // Rebuilt from the local matrix each time, so what modifiers did to the world matrix last
    // frame does not pile up. A child at x = 1 under an unrotated, unscaled parent at x = 5 lands
    // at x = 6.
    D3DXMatrixMultiply(&m_WorldMatrix, &m_LocalMatrix, &parentWorld);
    // Comes last because the multiply overwrites the whole world matrix.
    if (m_bBillboard)
        TurnBillboard();
}

// --- modifiers ----------------------------------------------------------------------------

void Object::AddModifier(ObjectModifier* modifier)
{
    m_Modifiers.push_back(modifier);
}

void Object::AddModifierDeferred(ObjectModifier* modifier)
{
    m_PendingModifiers.push_back(modifier);
}

void Object::RemoveModifier(ObjectModifier* modifier)
{
    // Takes out the first match among the active modifiers and does not delete the object. Pending
    // ones are not searched.
    const auto found = std::find(m_Modifiers.begin(), m_Modifiers.end(), modifier);
    if (found != m_Modifiers.end())
        m_Modifiers.erase(found);
}

ObjectModifier* Object::GetModifier(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Modifiers.size()))
        return nullptr;
    return m_Modifiers[index];
}

ObjectModifier* Object::FindModifier(const std::string& name, int index) const
{
    if (index != 0)
        return nullptr;
    for (ObjectModifier* modifier : m_Modifiers)
        if (modifier->GetName() == name)
            return modifier;
    return nullptr;
}

// --- utilities ----------------------------------------------------------------------------

namespace {
float FastDistanceTo(const D3DXMATRIX& matrix, float x, float y, float z)
{
    const float dx = x - matrix._41, dy = y - matrix._42, dz = z - matrix._43;
    const float squared = dx * dx + dy * dy + dz * dz;
    // Zero is answered without calling FastSqrt. A squared distance of 25 gives about 5.
    return squared == 0.0f ? 0.0f : FastSqrt(squared);
}
} // namespace

float Object::FastDistance(float x, float y, float z) const
{
    return FastDistanceTo(m_WorldMatrix, x, y, z);
}

float Object::FastDistanceLocal(float x, float y, float z) const
{
    return FastDistanceTo(m_LocalMatrix, x, y, z);
}

bool Object::SetMetadataText(const std::string& text)
{
    try {
        // Exceptions are switched on, which the catch below relies on, and comments in the text
        // count as errors.
        m_Metadata = nlohmann::json::parse(text, nullptr, true, false);
        return true;
    } catch (const nlohmann::json::exception& error) {
        // Metadata comes from scene packs: a node with unreadable metadata loads without it.
        m_Metadata = nullptr;
        LogPrintf("ERROR: object %s has invalid metadata: %s\n", m_Name.c_str(), error.what());
        return false;
    }
}

// --- free helpers -------------------------------------------------------------------------

D3DXMATRIX MatrixLerp(const D3DXMATRIX& a, const D3DXMATRIX& b, float t)
{
    // Blends element by element, without clamping t: 0 and 8 at t = 0.25 give 2. Between two
    // different rotations the result is generally not a pure rotation.
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = a.m[row][column] * (1.0f - t) + b.m[row][column] * t;
    return result;
}

// Scale is the length of each column of the upper 3x3 part, so rotation * scale * translation
// rebuilds a matrix whose last column is 0, 0, 0, 1. Lengths are not negative, so mirroring stays
// in the rotation part. The outputs must not alias the input, which is still read after they are
// written.
void DecomposeMatrix(const D3DXMATRIX& matrix, D3DXMATRIX* translation, D3DXMATRIX* scale,
                     D3DXMATRIX* rotation)
{
    float lengths[3];
    for (int column = 0; column < 3; ++column) {
        const D3DXVECTOR3 axis(matrix.m[0][column], matrix.m[1][column], matrix.m[2][column]);
        lengths[column] = D3DXVec3Length(&axis);
    }
    D3DXMatrixScaling(scale, lengths[0], lengths[1], lengths[2]);
    D3DXMatrixTranslation(translation, matrix._41, matrix._42, matrix._43);
    D3DXMatrixIdentity(rotation);
    // A column of (0, 2, 0) has length 2 and becomes (0, 1, 0).
    for (int column = 0; column < 3; ++column) {
        // A zero column stays zero.
        const float inverse = lengths[column] != 0.0f ? 1.0f / lengths[column] : 0.0f;
        for (int row = 0; row < 3; ++row)
            rotation->m[row][column] = matrix.m[row][column] * inverse;
    }
}

void PrintMatrix(CLog* log, const D3DXMATRIX& matrix)
{
    for (int row = 0; row < 4; ++row)
        LogPrintf(log, "%f %f %f %f\n", matrix.m[row][0], matrix.m[row][1], matrix.m[row][2],
                  matrix.m[row][3]);
}
