// Transform parameters: products of the device manager's cached World, View and
// Projection matrices in row-vector order (World first), transposed for the shaders.
#include "Engine/Effects/MaterialParameters.h"

#include "Engine/Graphics/DeviceManager.h"

namespace {

// Returns a copy, so the helpers can combine matrices without changing the device manager's cache.
// The cached pointer is dereferenced directly and must not be null.
D3DXMATRIX CachedTransform(D3DTRANSFORMSTATETYPE type)
{
    return D3DXMATRIX(*CDeviceManager::GetInstance()->GetTransform(type));
}

D3DXMATRIX World()
{
    return CachedTransform(D3DTS_WORLD);
}
D3DXMATRIX View()
{
    return CachedTransform(D3DTS_VIEW);
}
D3DXMATRIX Projection()
{
    return CachedTransform(D3DTS_PROJECTION);
}

// The first argument is applied first to a row vector, so swapping the arguments changes the
// transform.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX result;
    D3DXMatrixMultiply(&result, &a, &b);
    return result;
}

D3DXMATRIX Transposed(const D3DXMATRIX& matrix)
{
    D3DXMATRIX result;
    D3DXMatrixTranspose(&result, &matrix);
    return result;
}

// A singular matrix has no inverse; the identity keeps the shader's normals and
// positions finite instead of leaving whatever the output held.
D3DXMATRIX InverseOrIdentity(const D3DXMATRIX& matrix)
{
    D3DXMATRIX result;
    // D3DXMatrixInverse reports a failed inversion by returning null; the determinant is not
    // needed, hence the null second argument.
    if (D3DXMatrixInverse(&result, nullptr, &matrix) == nullptr)
        D3DXMatrixIdentity(&result);
    return result;
}

} // namespace

void MaterialParameters::SetWorldViewProjectionMatrix(EffectVariable& variable)
{
    // World, then View, then Projection, and the transpose last. The transpose moves a translation
    // from the fourth row to the fourth column.
    variable.SetMatrix(Transposed(Product(Product(World(), View()), Projection())));
}

void MaterialParameters::SetViewProjectionMatrix(EffectVariable& variable)
{
    variable.SetMatrix(Transposed(Product(View(), Projection())));
}

void MaterialParameters::SetWorldViewMatrix(EffectVariable& variable)
{
    variable.SetMatrix(Transposed(Product(World(), View())));
}

void MaterialParameters::SetWorldMatrix(EffectVariable& variable)
{
    variable.SetMatrix(Transposed(World()));
}

void MaterialParameters::SetInverseWorldMatrix(EffectVariable& variable)
{
    // One transpose, as for the other plain matrices, but taken after the inversion.
    variable.SetMatrix(Transposed(InverseOrIdentity(World())));
}

void MaterialParameters::SetInverseTransposeWorldMatrix(EffectVariable& variable)
{
    // There is no Transposed call on purpose: the inverse transpose, transposed once more for the
    // shader, is the plain inverse. Adding the call would hand the shader the wrong matrix.
    variable.SetMatrix(InverseOrIdentity(World()));
}

void MaterialParameters::SetInverseTransposeWorldViewMatrix(EffectVariable& variable)
{
    // The product is inverted as a whole, and the two transposes cancel as in
    // SetInverseTransposeWorldMatrix.
    variable.SetMatrix(InverseOrIdentity(Product(World(), View())));
}

void MaterialParameters::SetInverseTransposeViewMatrix(EffectVariable& variable)
{
    // Again the plain inverse, since both transposes cancel.
    variable.SetMatrix(InverseOrIdentity(View()));
}

void MaterialParameters::SetProjectionMatrix(EffectVariable& variable)
{
    variable.SetMatrix(Transposed(Projection()));
}

void MaterialParameters::SetViewMatrix(EffectVariable& variable)
{
    variable.SetMatrix(Transposed(View()));
}
