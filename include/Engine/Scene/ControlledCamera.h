// The free-flying debugging camera the viewer steers with the keys and the DirectInput
// mouse, with ten camera states on the digit keys kept in "ControlledCameraStates.bin".
//
// The camera keeps its position and rotation in its own frame, in which y points up:
// its point (x, y, z) is the scene point (x, z, y). Input is polled every 20 ms from a
// thread timer on the main thread. Main thread only.
#pragma once

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/ControlledCameraState.h"
#include "Platform/Win32.h"

#include <array>
#include <cstdint>

class CControlledCamera : public Camera {
public:
    static constexpr const char* kObjectName = "ControlledCamera";
    static constexpr const char* kStatesFile = "ControlledCameraStates.bin";
    static constexpr float kFieldOfView = 1.0471976f;
    static constexpr float kNearPlane = 2.0f;
    static constexpr float kFarPlane = 70000.0f;
    static constexpr float kDefaultMoveSpeed = 40.0f;
    static constexpr UINT kInputIntervalMs = 20;

    using StateArray = std::array<ControlledCameraState, kControlledCameraStateCount>;

    CControlledCamera();
    ~CControlledCamera() override;

    // The instance, created on first use; source (the camera that was current) counts
    // only at creation.
    static CControlledCamera* GetInstance(Camera* source = nullptr);
    // The instance or null, without creating one.
    static CControlledCamera* GetInstancePointer();
    // Replaces the instance; the previous one is destroyed (and writes its states).
    static void SetInstance(CControlledCamera* camera);

    // The scene position: the translation UpdateView writes into the world matrix.
    const float* GetPosition() override;
    void Apply(IDirect3DDevice9* device) override;
    // Position in the camera's frame, no exchange.
    void SetPosition(const D3DXVECTOR3& position) override;
    void UpdateView() override;

    // One input tick.
    virtual void ProcessInput();
    // True for the keys the camera uses; these do not end the screensaver.
    virtual bool HandlesKey(int virtualKey);
    virtual void GetAngles(float angles[2]);

    void SetAngles(float a, float b);
    void SetRotation(const D3DXMATRIX& rotation);
    const D3DXVECTOR3& GetCameraPosition() const { return m_Position; }
    const D3DXMATRIX& GetRotation() const { return m_Rotation; }
    float GetMoveSpeed() const { return m_fMoveSpeed; }
    void SetMoveSpeed(float speed) { m_fMoveSpeed = speed; }

    void SaveState(int index);
    void RestoreState(int index);
    // Nothing happens when the file cannot be opened.
    void SaveStates(const char* path);
    void LoadStates(const char* path);
    const StateArray& GetStates() const { return m_States; }

    void SetSaveStates(bool save) { m_bSaveStates = save; }
    void SetAlternativeKeys(bool on) { m_bAlternativeKeys = on; }
    void SetInputDisabled(bool disabled);
    // The window whose rectangle bounds the cursor for input; none: no bound.
    void SetWindow(HWND window) { m_hWindow = window; }

protected:
    struct MovementKeys {
        bool left, right, forward, back, up, down;
    };
    MovementKeys ReadMovementKeys() const;
    // False when a window is set and the cursor lies outside its rectangle (edges inside).
    bool CursorInsideWindow() const;
    void HandleDigitKeys();
    void StartInputTimer();

    bool m_bSaveStates = true;
    D3DXVECTOR3 m_Position{0.0f, 0.0f, 0.0f};
    D3DXMATRIXA16 m_Rotation;
    float m_Angles[2] = {0.0f, 0.0f};
    float m_fMoveSpeed = kDefaultMoveSpeed;
    StateArray m_States{};
    bool m_bAlternativeKeys = false;
    int32_t m_LastMouseTotals[4] = {0, 0, 0, 0};
    bool m_bInputDisabled = false;
    HWND m_hWindow = nullptr;

private:
    void TakeOverFrom(Camera& source);
    void LookAndOrbit(int dx, int dy, bool orbit);
    void PinCursor(bool buttonDown);
};
