// DirectShow as far as a music player needs it: a filter graph that renders one
// audio file, with its media control, media event, media position and basic audio.
//
// CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER, IID_IGraphBuilder)
// makes a graph. RenderFile decodes the file with libsndfile (WAV, AIFF, FLAC, Ogg
// Vorbis, Opus, MP3) and plays it through a DirectSound device of its own, so it
// follows the layer's clock and reaches the sink GLIMM_SOUND_SINK names. There is no
// video: IVideoWindow answers E_NOINTERFACE.
#pragma once

#include "Platform/Types.h"

using REFTIME = double;
using OAFilterState = LONG;

inline constexpr OAFilterState State_Stopped = 0;
inline constexpr OAFilterState State_Paused = 1;
inline constexpr OAFilterState State_Running = 2;

inline constexpr LONG EC_COMPLETE = 0x01;
inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;

inline constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
inline constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);

inline constexpr CLSID CLSID_FilterGraph{
    0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder{
    0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaControl{
    0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaPosition{
    0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IBasicAudio{
    0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IVideoWindow{
    0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaEvent{
    0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

struct IGraphBuilder : IUnknown {
    // VFW_E_NOT_FOUND for a missing file, VFW_E_UNSUPPORTED_STREAM for one that cannot
    // be decoded; a second file replaces the first. lpwstrPlayList must be null.
    virtual HRESULT RenderFile(LPCWSTR lpwstrFile, LPCWSTR lpwstrPlayList) = 0;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Stops where it is; the position stays.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;
};

struct IMediaEvent : IUnknown {
    // S_OK with EC_COMPLETE once the last sample has played; E_ABORT at the time-out
    // and at once when the graph leaves the running state; VFW_E_WRONG_STATE when the
    // graph does not run. INFINITE (0xFFFFFFFF) waits without time-out.
    virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) = 0;
};

struct IMediaPosition : IUnknown {
    virtual HRESULT get_Duration(REFTIME* plength) = 0;
    // A running graph that had completed plays on from the new position.
    virtual HRESULT put_CurrentPosition(REFTIME llTime) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* pllTime) = 0;
};

struct IBasicAudio : IUnknown {
    // Hundredths of a decibel, -10000..0; E_INVALIDARG outside.
    virtual HRESULT put_Volume(LONG lVolume) = 0;
    virtual HRESULT get_Volume(LONG* plVolume) = 0;
    virtual HRESULT put_Balance(LONG lBalance) = 0;
    virtual HRESULT get_Balance(LONG* plBalance) = 0;
};

struct IVideoWindow : IUnknown {
    virtual HRESULT put_AutoShow(LONG AutoShow) = 0;
};
