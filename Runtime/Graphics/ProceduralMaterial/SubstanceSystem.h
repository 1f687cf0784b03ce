#pragma once
// What the procedural classes ask of the generation system, and the kit
// context its handles are made on. The context exists from the package
// class's post-initialisation to its clean-up; the queues and notices are
// installed by the generation system and do nothing while it is absent.

struct SubstanceContext;
class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;

struct SubstanceSystemHooks
{
    void (*queueLoading)(ProceduralMaterial* material) = nullptr;
    void (*queueSubstance)(ProceduralMaterial* material) = nullptr;
    void (*notifySubstanceCreation)(ProceduralMaterial* material) = nullptr;
    void (*notifySubstanceDestruction)(ProceduralMaterial* material) = nullptr;
    void (*notifyTextureDestruction)(ProceduralTexture* texture) = nullptr;
    void (*notifyPackageDestruction)(SubstanceArchive* package) = nullptr;
};

namespace SubstanceSystem
{
void SetHooks(const SubstanceSystemHooks& hooks);
const SubstanceSystemHooks& GetHooks();

void QueueLoading(ProceduralMaterial* material);
void QueueSubstance(ProceduralMaterial* material);
void NotifySubstanceCreation(ProceduralMaterial* material);
void NotifySubstanceDestruction(ProceduralMaterial* material);
void NotifyTextureDestruction(ProceduralTexture* texture);
void NotifyPackageDestruction(SubstanceArchive* package);

// The kit context (memory through kMemSubstance); null outside its life.
SubstanceContext* GetContext();
bool CreateContext();
void DestroyContext();
} // namespace SubstanceSystem
