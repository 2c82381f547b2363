// The OpenGL 3.3 core functions the device uses, looked up through SDL once
// a context is current, so that nothing links against a GL library directly.
#pragma once

// The prototypes only give each pointer its type; none of them is called.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

// One list that the pointer declarations below and the lookup in zR_GlApi::Load both expand, so a
// function added here is declared and loaded without a second edit. An entry is the GL name
// without its "gl" prefix: ActiveTexture stands for glActiveTexture. The GL header must declare
// the function, since the pointer's type is taken from that prototype, and a name listed twice
// fails to compile as a repeated member. The order of the entries has no meaning. Each entry but
// the last ends in a backslash; a line comment between them would cut the list short.
#define ZR_GL_FUNCTIONS(X)                                                                                        \
    X(ActiveTexture)                                                                                              \
    X(AttachShader)                                                                                               \
    X(BindBuffer)                                                                                                 \
    X(BindFramebuffer)                                                                                            \
    X(BindSampler)                                                                                                \
    X(BindTexture)                                                                                                \
    X(BindVertexArray)                                                                                            \
    X(BlendEquation)                                                                                              \
    X(BlendFuncSeparate)                                                                                          \
    X(BlitFramebuffer)                                                                                            \
    X(BufferData)                                                                                                 \
    X(CheckFramebufferStatus)                                                                                     \
    X(ClientWaitSync)                                                                                             \
    X(Clear)                                                                                                      \
    X(ClearColor)                                                                                                 \
    X(CompileShader)                                                                                              \
    X(CreateProgram)                                                                                              \
    X(CreateShader)                                                                                               \
    X(DeleteBuffers)                                                                                              \
    X(DeleteFramebuffers)                                                                                         \
    X(DeleteProgram)                                                                                              \
    X(DeleteSamplers)                                                                                             \
    X(DeleteShader)                                                                                               \
    X(DeleteSync)                                                                                                 \
    X(DeleteTextures)                                                                                             \
    X(DeleteVertexArrays)                                                                                         \
    X(Disable)                                                                                                    \
    X(DrawArrays)                                                                                                 \
    X(DrawElementsBaseVertex)                                                                                     \
    X(Enable)                                                                                                     \
    X(FenceSync)                                                                                                  \
    X(EnableVertexAttribArray)                                                                                    \
    X(FramebufferTexture2D)                                                                                       \
    X(GenBuffers)                                                                                                 \
    X(GenFramebuffers)                                                                                            \
    X(GenSamplers)                                                                                                \
    X(GenTextures)                                                                                                \
    X(GenVertexArrays)                                                                                            \
    X(GetError)                                                                                                   \
    X(GetIntegerv)                                                                                                \
    X(GetProgramInfoLog)                                                                                          \
    X(GetProgramiv)                                                                                               \
    X(GetShaderInfoLog)                                                                                           \
    X(GetShaderiv)                                                                                                \
    X(GetUniformLocation)                                                                                         \
    X(LinkProgram)                                                                                                \
    X(PixelStorei)                                                                                                \
    X(ReadPixels)                                                                                                 \
    X(SamplerParameteri)                                                                                          \
    X(Scissor)                                                                                                    \
    X(ShaderSource)                                                                                               \
    X(TexImage2D)                                                                                                 \
    X(TexParameteri)                                                                                              \
    X(TexSubImage2D)                                                                                              \
    X(Uniform1f)                                                                                                  \
    X(Uniform1i)                                                                                                  \
    X(Uniform2f)                                                                                                  \
    X(UniformMatrix4fv)                                                                                           \
    X(UseProgram)                                                                                                 \
    X(VertexAttribPointer)                                                                                        \
    X(Viewport)

// Pointers to GL functions, called through an object as gl.Clear(...) where plain GL code would
// write glClear(...). They are null until Load has run, and after a Load that returned false at
// least one of them is still null, so the object must not be used in that state: the device's
// InitObjects stops there, and its destructor then skips the GL deletions. There are no optional
// entries; one function that the lookup does not find makes Load fail as a whole.
struct zR_GlApi {
// For Clear this expands to decltype(&::glClear) Clear = nullptr. The operand of decltype is not
// evaluated, so the prototype serves for its type alone and no glClear symbol has to be linked.
// Taking the type from the prototype also brings the calling convention along, and it lets the
// compiler check the arguments of calls made through the pointer. The leading :: looks the
// function up at global scope, where the GL header declares it.
#define ZR_GL_DECLARE(name) decltype(&::gl##name) name = nullptr;
    // Load casts each address to the type of the member that receives it, so a declaration and its
    // lookup cannot differ in type. These pointers are the struct's only data: a copy holds the
    // same addresses, and Load fills just the object it is called on. The helper macro is
    // undefined right afterwards, which keeps its name out of the files that include this header,
    // while ZR_GL_FUNCTIONS stays defined because gl_api.cpp expands it again.
    ZR_GL_FUNCTIONS(ZR_GL_DECLARE)
#undef ZR_GL_DECLARE

    // Needs the context current; false when a function is missing.
    bool Load();
};
