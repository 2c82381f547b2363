/*
 * Asks for the application's matrix over the message bus and copies the answer into a zR_Matrix4.
 */
#include "script/api/application_matrix.h"

#include "core/data/data_tree.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"

zR_Matrix4 GetApplicationMatrix()
{
    zR_Matrix4 matrix;
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    if (!pBus)
        return matrix;
    zR_DataTable request;
    // The answer is expected in the same table as soon as Send returns.
    pBus->Send(Request_Application_GetMatrix, &request);
    const zR_Data* pMatrix = request.AtKey("matrix");
    const zR_DataArray* pArray = pMatrix ? pMatrix->AsArray() : nullptr;
    if (!pArray || pArray->GetSize() < 16)
        return matrix;
    for (size_t i = 0; i < 16; ++i) {
        const zR_Data* pValue = pArray->AtIndex(i);
        // Row by row: element 6 goes to m[1][2].
        matrix.m[i / 4][i % 4] = pValue ? pValue->GetFloat() : 0.0f;
    }
    return matrix;
}
