/*
 * Supplies the defaults for classes read from an object stream: no fields, notifications without
 * effect, and a CustomRead that lets the reader go on. ReadObject fails such an object at its
 * first non-zero field id.
 */
#include "core/streams/serializable_object.h"

zR_FieldTable* zR_SerializableObject::GetFields(zR_FieldTable** /*out*/, bool /*derived*/)
{
    return nullptr;
}

void zR_SerializableObject::CollectFields(zR_FieldTable& /*table*/, bool /*derived*/) {}

void zR_SerializableObject::BeginReadChild(std::uint8_t /*id*/, zR_SerializableObject* /*child*/) {}

void zR_SerializableObject::EndReadChild(std::uint8_t /*id*/, zR_SerializableObject* /*child*/) {}

void zR_SerializableObject::BeginReadItem(std::uint8_t /*id*/, zR_SerializableObject* /*element*/) {}

void zR_SerializableObject::EndReadItem(std::uint8_t /*id*/, zR_SerializableObject* /*element*/) {}

int zR_SerializableObject::CustomRead(zR_ByteReader* /*reader*/)
{
    return ZR_CUSTOM_READ_GO_ON;
}
