// Thrown by the effect loader when the device refuses a shader or a vertex declaration
// that compiled: the technique being read is dropped.
#pragma once

struct ErrorShaderLoading {};
struct ErrorVertexShaderLoading : ErrorShaderLoading {};
struct ErrorPixelShaderLoading : ErrorShaderLoading {};
